#!/usr/bin/env bash
# Installs what the project needs, builds it and starts it against a throwaway local server that
# holds the sample database shop (tests/fixtures/shop.sql).
#
#   scripts/run.sh [ARG...]   on a desktop: the window (ARG... go to the program: i, a)
#
# Without a desktop (over SSH, say) the window cannot open: sorvane-tool then lists the server's
# databases, backs shop up, restores it, and shows the tables' checksums before and after; the
# run fails when they differ. SORVANE_BUILD_DIR names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

sample=tests/fixtures/shop.sql
build_dir=${SORVANE_BUILD_DIR:-build}
tool=$build_dir/tools/sorvane-tool
program=$build_dir/app/sorvane
no_desktop_status=2  # what the program ends with when no display shows its window

# Each command shown as one would type it, then run.
step() {
  local arg line=$
  for arg; do
    if [[ $arg =~ ^[[:alnum:]_./:=-]+$ ]]; then line+=" $arg"; else line+=" \"$arg\""; fi
  done
  printf '\n%s\n' "$line"
  "$@"
}

# The checksum of every base table of shop, one "shop.TABLE<tab>CHECKSUM" line each.
checksums() {
  local tables
  tables=$("$tool" query "SELECT GROUP_CONCAT('shop.', table_name ORDER BY table_name) FROM information_schema.tables
                          WHERE table_schema = 'shop' AND table_type = 'BASE TABLE'" --host 127.0.0.1 | tail -n +2)
  "$tool" query "CHECKSUM TABLE $tables" --host 127.0.0.1 | tail -n +2
}

# What shop holds besides rows. Shown for information: the check compares the tables' rows.
objects() {
  "$tool" query "SELECT
      (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'shop' AND table_type = 'BASE TABLE') AS tables,
      (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'shop' AND table_type = 'VIEW') AS views,
      (SELECT COUNT(*) FROM information_schema.triggers WHERE trigger_schema = 'shop') AS triggers,
      (SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = 'shop') AS routines" --host 127.0.0.1
}

# Inside the sandbox: a backup of shop into a scratch folder and a restore from it.
demonstrate() {
  local before after folder
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  chmod 755 "$work"  # the server writes the rows, under its own account

  echo
  echo "sorvane-tool against the throwaway server on 127.0.0.1:3306 (login root, no password):"
  step "$tool" databases --host 127.0.0.1
  before=$(checksums)
  step "$tool" query "SELECT * FROM shop.order_totals ORDER BY total DESC LIMIT 3" --host 127.0.0.1
  echo
  echo "shop before the backup:"
  objects
  step "$tool" backup shop --folder "$work" --host 127.0.0.1
  folder=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'shop*')
  step ls "$folder"
  step "$tool" restore shop --folder "$folder" --host 127.0.0.1
  after=$(checksums)
  echo
  echo "shop after the restore:"
  objects
  echo
  echo "The tables' checksums, before the backup and after the restore:"
  paste <(echo "$before") <(echo "$after" | cut -f2) | awk -F '\t' '
    BEGIN { printf "  %-20s %12s %12s\n", "table", "before", "after" }
    { printf "  %-20s %12s %12s\n", $1, $2, $3 }'
  if [ "$before" != "$after" ]; then
    echo "run: the restored tables differ from the ones backed up" >&2
    return 1
  fi
  echo
  echo "The restored tables match the ones backed up."
}

if [ "${1:-}" = --inside-sandbox ]; then
  shift
  if [ -x "$program" ] && { [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ $# -gt 0 ]; }; then
    rc=0
    "$program" "$@" || rc=$?
    # The program has said why its window cannot open; the demonstration takes its place.
    [ "$rc" -eq "$no_desktop_status" ] || exit "$rc"
  fi
  demonstrate
  echo
  echo "On a desktop, this command opens the window on the same server; press Connect and shop is in the list:"
  echo "  scripts/run.sh"
  exit 0
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Sorvane's window needs a desktop, and no display was found: this run shows sorvane-tool" \
    "instead, backing up and restoring the sample database shop (without a desktop, use sorvane-tool," \
    "or sorvane a for the unattended backup)." >&2
fi
scripts/install-deps.sh
scripts/build.sh
# A display reached over the network (ssh -X) must stay reachable from the server's sandbox.
case ${DISPLAY:-} in
  ?*:*) [ "${DISPLAY%%:*}" = unix ] || export SORVANE_SANDBOX_SHARED_NET=1 ;;
esac
exec scripts/sandbox-server.sh run --fixture "$sample" -- scripts/run.sh --inside-sandbox "$@"
