#!/usr/bin/env bash
# The long run: CYCLES backups and restores (folder and single file, alternating) of a database of
# a few thousand rows in one process, another client writing between backup and restore; every
# table's checksum after each restore is compared with the one taken at its backup, and the
# process's resident memory at the end of each cycle from cycle 30 on may show no rising trend.
# Not part of the regular test run.
# Usage: bench/long-run.sh [CYCLES] (default 200, at least 60); exits 1 when anything was lost or memory grew.
# Builds into build/ (or the folder named by SORVANE_BUILD_DIR) and runs its own sandbox server.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target sorvane-long-run >/dev/null
scripts/sandbox-server.sh run -- "$build_dir/bench/sorvane-long-run" "${1:-200}"
