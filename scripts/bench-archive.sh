#!/usr/bin/env bash
# Packs and unpacks a 256 MB folder of table-like files with sorvane-tool, with Info-ZIP's
# zip -6 -j and unzip and with 7-Zip's 7zz a -tzip -mx=5 on every core, in the same run, and prints
# the time and size ratios with each tool's CPU time beside its wall time.
# Goals: packing at least 1.5 times as fast as zip -6 with an archive at most 2% larger, and at
# least as fast as 7zz; unpacking at least as fast as unzip. Exits 1 when a goal is missed.
# Usage: scripts/bench-archive.sh [MEGABYTES [ROUNDS]] (default 256 and 3).
# Builds into build/ (or the folder named by SORVANE_BUILD_DIR); works under TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target sorvane-tool >/dev/null
python3 bench/archive_bench.py "$build_dir/tools/sorvane-tool" "${1:-256}" "${2:-3}"
