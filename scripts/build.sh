#!/usr/bin/env bash
# Configures and builds the project into build/ (or the folder named by SORVANE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DSORVANE_WERROR="$werror" "$@"
cmake --build "$build_dir"
