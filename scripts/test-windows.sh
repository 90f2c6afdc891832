#!/usr/bin/env bash
# Runs the Windows build's tests (scripts/build-windows.sh) under Wine against a throwaway server.
#   scripts/test-windows.sh [CTEST_ARG...]
# SORVANE_TEST_RESULTS names a folder for Google Test's JUnit files (scripts/test.sh counts the
# skipped tests in them). Wine runs in a prefix of its own, wine/ in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=$(cd "${SORVANE_WINDOWS_BUILD_DIR:-build-windows}" 2>/dev/null && pwd) \
  || { echo "test-windows: no Windows build: run scripts/build-windows.sh first" >&2; exit 2; }
export WINEPREFIX=$build_dir/wine WINEDEBUG=-all
wineserver=/usr/lib/wine/wineserver

# The prefix is set up before the server's sandbox starts, and no Wine server of the prefix may
# outlive that: Wine's server opens the programs' sockets, so it must start inside the sandbox's
# network to reach the throwaway server there.
"$root/scripts/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || { echo "test-windows: Wine does not start in $WINEPREFIX" >&2; exit 2; }
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w

results=${SORVANE_TEST_RESULTS:-}
if [ -n "$results" ]; then
  mkdir -p "$results"
  # Z: is Wine's name for the Linux root; a folder ending in "/" gets one file per program.
  export GTEST_OUTPUT="xml:Z:$(cd "$results" && pwd)/"
fi

run_inside() {
  "$wineserver" -p
  status=0
  ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -LE fault "$@" || status=$?
  "$wineserver" -k 2>/dev/null || true
  return "$status"
}
export -f run_inside
export build_dir wineserver
scripts/sandbox-server.sh run -- bash -c 'run_inside "$@"' run-inside "$@"
