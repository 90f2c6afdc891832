#!/usr/bin/env bash
# A backup goes between the Windows sorvane-tool (under Wine) and the Linux one in both
# directions, as a folder and as an archive; after each restore the tables' checksums equal
# those before. Runs inside scripts/sandbox-server.sh run (scripts/test-windows.sh calls it).
#   scripts/windows-round-trip-test.sh LINUX_TOOL WINDOWS_TOOL
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_tool=$1 windows_tool=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-round-trip.XXXXXX")
trap 'rm -rf "$work"' EXIT
login=(--host 127.0.0.1 --login root)
# Wine reads a Linux program's arguments in the locale's character set; the names below are UTF-8.
export LC_ALL=C.UTF-8

sql() { mariadb --no-defaults --protocol=TCP --host=127.0.0.1 --user=root -N -e "$1"; }
on_windows() { "$root/scripts/wine-run.sh" "$windows_tool" "$@" "${login[@]}"; }
on_linux() { "$linux_tool" "$@" "${login[@]}"; }
# Wine's drive Z: is the Linux root; the Windows tool is given native paths.
native() { local path=${1//\//\\}; echo "Z:$path"; }

sql "DROP DATABASE IF EXISTS shop"
mariadb --no-defaults --protocol=TCP --host=127.0.0.1 --user=root <"$root/tests/fixtures/shop.sql"
# A table and folders named beyond ASCII: their files' names go through Windows' wide calls.
sql "CREATE TABLE shop.\`Ünïcode 表\` (\`ü\` VARCHAR(5) PRIMARY KEY) CHARACTER SET utf8mb4;
     INSERT INTO shop.\`Ünïcode 表\` VALUES ('表x'), ('ö')"
tables=$(sql "SELECT GROUP_CONCAT(CONCAT('shop.\`', table_name, '\`')) FROM information_schema.tables
              WHERE table_schema = 'shop' AND table_type = 'BASE TABLE'")
checksums() { sql "CHECKSUM TABLE $tables EXTENDED"; }
before=$(checksums)
# Two equal lists prove nothing when the first holds no rows' checksums.
grep -qE $'\t[1-9][0-9]*$' <<<"$before" || { echo "round-trip: the sample database has no checksums: $before" >&2; exit 1; }

# The program lists the server's databases, the sample's among them (in lines that end as
# Windows' lines do).
on_windows databases 2>&1 | tr -d '\r' >"$work/databases" || { cat "$work/databases" >&2; echo "round-trip: databases failed" >&2; exit 1; }
grep -qx shop "$work/databases" || { echo "round-trip: databases did not list shop:" >&2; cat "$work/databases" >&2; exit 1; }
echo "round-trip: the Windows tool lists the databases: $(tr '\n' ' ' <"$work/databases")"

failures=0
# trip NAME BACKUP_SIDE BACKUP_ARGS... -- RESTORE_SIDE RESTORE_ARGS...
trip() {
  local name=$1 backup_side=$2 restore_side backup_args=() restore_args=()
  shift 2
  while [ "$1" != -- ]; do backup_args+=("$1"); shift; done
  shift
  restore_side=$1
  shift
  restore_args=("$@")
  if ! "$backup_side" backup shop "${backup_args[@]}" >"$work/out" 2>&1; then
    echo "round-trip: $name: the backup failed:" >&2; cat "$work/out" >&2; failures=$((failures + 1)); return
  fi
  sql "DROP DATABASE shop"
  if ! "$restore_side" restore shop "${restore_args[@]}" >"$work/out" 2>&1; then
    echo "round-trip: $name: the restore failed:" >&2; cat "$work/out" >&2; failures=$((failures + 1))
    mariadb --no-defaults --protocol=TCP --host=127.0.0.1 --user=root <"$root/tests/fixtures/shop.sql"
    return
  fi
  if [ "$(checksums)" = "$before" ]; then
    echo "round-trip: $name: checksums equal"
  else
    echo "round-trip: $name: checksums differ:" >&2; diff <(echo "$before") <(checksums) >&2 || true
    failures=$((failures + 1))
  fi
}

from_windows="$work/from Windows 表" from_linux="$work/from Linux ü"
mkdir -p "$from_windows" "$from_linux" "$work/work"
trip "folder, Windows to Linux" on_windows --folder "$(native "$from_windows")" --undated \
  -- on_linux --folder "$from_windows"
trip "archive, Windows to Linux" on_windows --archive "$(native "$from_windows.zip")" \
  -- on_linux --archive "$from_windows.zip" --work-folder "$work/work"
trip "folder, Linux to Windows" on_linux --folder "$from_linux" --undated \
  -- on_windows --folder "$(native "$from_linux")"
trip "archive, Linux to Windows" on_linux --archive "$from_linux.zip" --work-folder "$work/work" \
  -- on_windows --archive "$(native "$from_linux.zip")"

echo "round-trip: $((4 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
