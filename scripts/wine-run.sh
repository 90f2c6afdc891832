#!/usr/bin/env bash
# Runs a Windows program built by scripts/build-windows.sh under Wine, quietly, in the Wine
# prefix named by WINEPREFIX (default: the folder wine/ of the Windows build cache).
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
. "$(dirname "$0")/windows-paths.sh"
export WINEPREFIX=${WINEPREFIX:-$SORVANE_WINDOWS_DEPS/wine}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine-run: $wine not found: run scripts/install-deps.sh" >&2; exit 2; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # The first start sets the prefix up; it says so on stderr, which would disturb the program's own output.
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  # Wine hides names beginning with "." unless told otherwise; Windows never does.
  "$wine" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1 || true
fi
# Wine's server keeps the output handles of the programs it ran open after they end, so a pipe
# that takes the output (ctest's) would never close: the output goes through files instead.
output=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$output" "$output.err"' EXIT
status=0
"$wine" "$@" >"$output" 2>"$output.err" || status=$?
cat "$output"
cat "$output.err" >&2
exit "$status"
