#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test against a throwaway server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${SORVANE_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
scripts/sandbox-server.sh run -- ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -LE fault
# The fault tests kill and restart the server: they get a sandbox run of their own.
scripts/sandbox-server.sh run -- ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -L fault
