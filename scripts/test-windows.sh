#!/usr/bin/env bash
# Runs the Windows build's tests (scripts/build-windows.sh) under Wine against a throwaway server,
# then a backup's round trip between the Windows package's sorvane-tool (scripts/package-windows.sh,
# unpacked into a fresh Wine prefix) and the Linux one.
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

# Tests that do not run on Windows yet, each with the reason; every run prints this list, so it
# is never forgotten. Google Test leaves them out (they are not reported as skipped).
not_yet=(
  'LocalFileGuard.*'                # its scripted server is a Linux Python program, which Wine's
                                    # cmd.exe does not start ("Can't recognize", status 9009)
  'FileDigest.RefusesALink'         # Wine makes no links: CreateSymbolicLink does nothing, and
  'BackupManifest.ALinkInPlaceOfAFileIsRefused'  # a junction's reparse point is not supported
  'BackupKinds.TheStandardClientReplaysTheSameFolderToTheSameDatabase'  # replays through the Linux mariadb
                                    # and mariadb-import, which cmd.exe cannot start
)
echo "test-windows: not run on Windows yet (${#not_yet[@]} patterns): ${not_yet[*]}"
export GTEST_FILTER="-$(IFS=:; echo "${not_yet[*]}")"

results=${SORVANE_TEST_RESULTS:-}
if [ -n "$results" ]; then
  mkdir -p "$results"
  # Z: is Wine's name for the Linux root; a folder ending in "/" gets one file per program.
  export GTEST_OUTPUT="xml:Z:$(cd "$results" && pwd)/"
fi

# The round trip between the two tools needs the Linux one too (scripts/build.sh).
linux_tool=$root/${SORVANE_BUILD_DIR:-build}/tools/sorvane-tool
[ -x "$linux_tool" ] || { echo "test-windows: $linux_tool not found: run scripts/build.sh first" >&2; exit 2; }

# The package, unpacked as a person would, runs the round trip in a fresh Wine prefix of its own.
package=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-windows-package.XXXXXX")
trap 'rm -rf "$package"' EXIT
scripts/package-windows.sh "$package/sorvane-tool-windows-x64.zip" >/dev/null
unzip -q "$package/sorvane-tool-windows-x64.zip" -d "$package/unpacked"

run_inside() {
  # The server takes a folder the Windows program names, "C:/users/…", as a path inside its data
  # folder: there "C:" leads to Wine's drive C, so the server writes and reads the program's
  # folders as a server on the same Windows computer does (--ignore-db-dirs: it is no database).
  # Its account may write into the folders the programs make in the temporary folder, as a
  # Windows server's service account may: Wine gives new folders the umask's bits and, below a
  # set-group-ID folder, its group; other accounts still may not write (Wine shows the other
  # accounts' bits as the entry for everyone in a file's access list).
  ln -s "$WINEPREFIX/drive_c" "$SORVANE_SANDBOX_DIR/data/C:"
  if [ "$(id -u)" -eq 0 ]; then
    local temp
    for temp in "$WINEPREFIX"/drive_c/users/*/Temp; do chgrp mysql "$temp" && chmod g+ws "$temp"; done
    umask 002
  fi
  "$wineserver" -p
  status=0
  ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -LE fault "$@" || status=$?
  WINEPREFIX=$package/wine scripts/windows-round-trip-test.sh "$linux_tool" "$package/unpacked/sorvane-tool.exe" \
    || status=1
  "$wineserver" -k 2>/dev/null || true
  WINEPREFIX=$package/wine "$wineserver" -k 2>/dev/null || true
  return "$status"
}
export -f run_inside
export build_dir wineserver linux_tool package
scripts/sandbox-server.sh run --server-option --ignore-db-dirs=C: -- bash -c 'run_inside "$@"' run-inside "$@"
