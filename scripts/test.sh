#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test against a throwaway server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build_dir=${SORVANE_BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen

# ctest counts a skipped test as passed. Each run leaves its results in a JUnit file, and the end
# of this script says how many tests were skipped and why, whether the run passed or not. CI runs
# as root, where no test has a reason to skip: there a skip fails the run.
results=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-test-results.XXXXXX")
report_skips() {
  local status=$?
  python3 - "$results" <<'PY' || status=1
import glob, os, sys
import xml.etree.ElementTree as ET
skips = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], '*.xml'))):
    run = os.path.basename(path)[:-4]
    for case in ET.parse(path).iter('testcase'):
        if case.find('skipped') is None:
            continue
        # Google Test writes "FILE:LINE: Skipped" and then the reason the test gave.
        lines = (case.findtext('system-out') or '').splitlines()
        at = next((i for i, line in enumerate(lines) if line.endswith(': Skipped')), None)
        reason = lines[at + 1] if at is not None and at + 1 < len(lines) else 'no reason given'
        skips.append(f"  {run}: {case.get('name')}: {reason}")
print(f"test: {len(skips)} {'test' if len(skips) == 1 else 'tests'} skipped" + (':' if skips else ''))
for line in skips:
    print(line)
if skips and os.environ.get('CI'):
    print('test: CI runs as root, where no test may be skipped: failing the run', file=sys.stderr)
    sys.exit(1)
PY
  rm -rf "$results"
  exit "$status"
}
trap report_skips EXIT

# sandboxed_ctest NAME BUILD_DIR CTEST_ARGS...: one ctest run against a throwaway server of its own.
sandboxed_ctest() {
  local name=$1 dir=$2
  shift 2
  scripts/sandbox-server.sh run -- ctest --test-dir "$dir" --output-on-failure --no-tests=error \
    --output-junit "$results/$name.xml" "$@"
}
sandboxed_ctest plain "$build_dir" -LE fault
# The fault tests kill and restart the server: they get a sandbox run of their own.
sandboxed_ctest plain-fault "$build_dir" -L fault

# Everything below the window built for Windows, its tests run under Wine against a server of
# their own; Google Test's reports of each program land beside the others.
scripts/build-windows.sh
SORVANE_TEST_RESULTS=$results scripts/test-windows.sh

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
    sandboxed_ctest "$@"
}
asan_status=0
sanitized_ctest sanitized "$asan_dir" -LE 'gui|fault' || asan_status=$?
sanitized_ctest sanitized-fault "$asan_dir" -L fault || asan_status=$?
if compgen -G "$reports/report.*" >/dev/null; then
  cat "$reports"/report.* >&2
  echo "test: sanitizer reports above (kept in $reports)" >&2
  exit 1
fi
[ "$asan_status" -eq 0 ] || exit "$asan_status"

# Each fuzz target for 30 seconds on its seed corpus; anything found fails the run.
SORVANE_FUZZ_BUILD_DIR=${build_dir}-fuzz scripts/fuzz.sh 30
