#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang and runs each on a copy of its seed corpus
# (from nothing when it has none).
#
#   scripts/fuzz.sh SECONDS [TARGET...]    each target for SECONDS; every target when none is named
#
# The build folder is build-fuzz (or SORVANE_FUZZ_BUILD_DIR). A crash, a sanitizer report, a
# property that does not hold, a leak, a time-out or running out of memory fails the run; the
# input that did it is kept under BUILD/fuzz-findings/TARGET/ and named in the output. Inputs
# the fuzzer merely found interesting are thrown away, so the corpus in the repository stays
# small: copy one into tests/fuzz/corpus/TARGET/ only when it is worth keeping. A dictionary
# tests/fuzz/TARGET.dict, where there is one, gives the fuzzer the words of the input's format.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh SECONDS [TARGET...]" >&2; exit 2; }
[ $# -ge 1 ] && [[ $1 =~ ^[0-9]+$ ]] || usage
seconds=$1
shift

corpora=tests/fuzz/corpus
build_dir=${SORVANE_FUZZ_BUILD_DIR:-build-fuzz}
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DSORVANE_FUZZ=ON -DSORVANE_BUILD_APP=OFF -DSORVANE_BUILD_BENCH=OFF -DSORVANE_WERROR="$werror" >/dev/null

# The targets are the build's own (as configured, in fuzz-targets.txt), not the corpus folders:
# a target without a seed corpus is fuzzed all the same.
mapfile -t known < "$build_dir/fuzz-targets.txt"
[ "${#known[@]}" -gt 0 ] || { echo "fuzz: the build has no fuzz targets" >&2; exit 1; }
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=("${known[@]}")
fi
for t in "${targets[@]}"; do
  [[ " ${known[*]} " == *" $t "* ]] || { echo "fuzz: no target $t (one of: ${known[*]})" >&2; exit 2; }
done
cmake --build "$build_dir" --target "${targets[@]}"

# The targets write scratch files for every input; a memory file system keeps that from being the
# bottleneck (on ext4 each rewritten file is flushed on close).
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
failed=()
for t in "${targets[@]}"; do
  findings="$build_dir/fuzz-findings/$t"
  mkdir -p "$findings"
  work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-corpus-$t.XXXXXX")
  if [ -d "$corpora/$t" ]; then
    cp -R "$corpora/$t/." "$work/"
  else
    echo "fuzz: $t has no seed corpus in $corpora/$t: it starts from nothing"
  fi
  log="$findings/last-run.log"
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  if "$build_dir/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
       -artifact_prefix="$findings/" -print_final_stats=1 "$work" >"$log" 2>&1; then
    echo "fuzz: $t ran ${seconds}s: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') inputs, nothing found"
  else
    tail -n 60 "$log" >&2
    echo "fuzz: $t FAILED; the input is in $findings/ (whole log: $log)" >&2
    failed+=("$t")
  fi
  rm -rf "$work"
done
[ "${#failed[@]}" -eq 0 ] || { echo "fuzz: failed: ${failed[*]}" >&2; exit 1; }
