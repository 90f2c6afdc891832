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

# The same tests but the window's, built in a second folder with AddressSanitizer and
# UndefinedBehaviorSanitizer (by clang, whose runtime writes both kinds of report to the log
# files). Every report, also one from a program that a test starts, lands in a file of
# sanitizer-reports/, and any such file fails the run.
asan_dir=${build_dir}-asan
SORVANE_BUILD_DIR=$asan_dir scripts/build.sh -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSORVANE_SANITIZE=ON -DSORVANE_BUILD_APP=OFF -DSORVANE_BUILD_BENCH=OFF
reports=$(cd "$asan_dir" && pwd)/sanitizer-reports
rm -rf "$reports" && mkdir -p "$reports"
sanitized_ctest() {
  ASAN_OPTIONS="log_path=$reports/report" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/report" \
    scripts/sandbox-server.sh run -- ctest --test-dir "$asan_dir" --output-on-failure --no-tests=error "$@"
}
asan_status=0
sanitized_ctest -LE 'gui|fault' || asan_status=$?
sanitized_ctest -L fault || asan_status=$?
if compgen -G "$reports/report.*" >/dev/null; then
  cat "$reports"/report.* >&2
  echo "test: sanitizer reports above (kept in $reports)" >&2
  exit 1
fi
[ "$asan_status" -eq 0 ] || exit "$asan_status"

# Each fuzz target for 30 seconds on its seed corpus; anything found fails the run.
SORVANE_FUZZ_BUILD_DIR=${build_dir}-fuzz scripts/fuzz.sh 30
