#!/usr/bin/env bash
# Measures how fast the batch runner cuts a 64 KiB script into statements, in MB/s.
# Goal: at least 200 MB/s on the project's machines. Exits 1 below the goal, or when a pass does
# not find every statement of the script.
# Builds into build/ (or the folder named by SORVANE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}
goal=200
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target sorvane-bench-split >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build_dir/bench/sorvane-bench-split" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$out"
python3 - "$out" "$goal" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
for run in runs:
    if run.get("error_occurred"):
        sys.exit(f"split 64 KiB script: {run['error_message']}")
median = next(r for r in runs if r.get("aggregate_name") == "median")
mb_per_s = median["bytes_per_second"] / 1e6
goal = float(sys.argv[2])
print(f"split 64 KiB script: {mb_per_s:.0f} MB/s (median of 5; goal at least {goal:.0f} MB/s), "
      f"{median['statements']:.0f} statements per pass")
sys.exit(0 if mb_per_s >= goal else 1)
PY
