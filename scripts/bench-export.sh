#!/usr/bin/env bash
# Backs up and restores a generated database of about 500 MB with sorvane-tool and, in the same
# run against the same throwaway server, with mariadb-dump into a file replayed with mariadb, and
# with mariadb-dump --tab replayed with mariadb and mariadb-import (with one thread, and with
# --use-threads as many as the machine has cores); prints the time ratios.
# Goals: restoring at least 3 times as fast as replaying the dump; backup and restore together at
# least 2 times as fast as dump and replay, and no slower than the tab mode pair with one import
# thread or many. Exits 1 when a goal is missed. About 15 minutes on two cores.
#
#   scripts/bench-export.sh [MEGABYTES [ROUNDS]]            (default 500 and 3)
#   scripts/bench-export.sh --small-tables [ROUNDS]         (default 3)
#       2,000 tables of 100 rows each: sorvane-tool against mydumper and myloader and the dump
#   scripts/bench-export.sh --big-table [ROWS [ROUNDS [WHOLE_TOOL]]]  (default 1000000 and 3)
#       one big table among 20 small ones: sorvane-tool against mydumper and myloader; WHOLE_TOOL,
#       a sorvane-tool built to read every table whole, shows what reading in pieces gains
#   scripts/bench-export.sh --memory [ROWS]                 (default 100000)
#       sorvane-tool's peak memory for a table of ROWS rows and one four times as large
#   scripts/bench-export.sh --variants [MEGABYTES [ROUNDS]]  (default 500 and 1)
#       where a restore's time goes: the statements sorvane-tool restore sends, replayed as they
#       are and in variants, with the cost of each statement
#
# SORVANE_BENCH_CONNECTIONS sets sorvane-tool's connections and the peers' threads (default 2);
# SORVANE_BENCH_ONLY="sorvane,mydumper,dump" measures those ways alone.
# SORVANE_BENCH_SERVER_SETTINGS="innodb_buffer_pool_size=1073741824 …" sets server variables for
# the run (SET GLOBAL each), to compare the methods on a server tuned otherwise.
#
# Builds into build/ (or the folder named by SORVANE_BUILD_DIR); starts its own server with
# scripts/sandbox-server.sh and works under TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${SORVANE_BUILD_DIR:-build}
bench=bench/export_bench.py
rounds=3
case "${1:-}" in
  --small-tables) bench=bench/small_tables_bench.py ;;
  --memory) bench=bench/memory_bench.py ;;
  --big-table) bench=bench/big_table_bench.py ;;
esac
if [ "$bench" != bench/export_bench.py ]; then
  cmake -S . -B "$build_dir" -G Ninja >/dev/null
  cmake --build "$build_dir" --target sorvane-tool >/dev/null
  case "$1" in
    --small-tables) set -- "${2:-3}" ;;
    --memory) set -- "${2:-100000}" ;;
    --big-table) set -- "${2:-1000000}" "${3:-3}" ${4:+"$(realpath "$4")"} ;;
  esac
  exec scripts/sandbox-server.sh run -- python3 "$bench" "$(realpath "$build_dir/tools/sorvane-tool")" "$@"
fi
if [ "${1:-}" = --variants ]; then
  bench=bench/restore_variants.py
  rounds=1
  shift
fi
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target sorvane-tool >/dev/null
scripts/sandbox-server.sh run -- python3 "$bench" "$(realpath "$build_dir/tools/sorvane-tool")" "${1:-500}" "${2:-$rounds}"
