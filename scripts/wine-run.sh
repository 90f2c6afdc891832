#!/usr/bin/env bash
# Runs a Windows program built by scripts/build-windows.sh under Wine, quietly, in the Wine
# prefix named by WINEPREFIX (default: the folder wine/ of the Windows build cache).
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-${SORVANE_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane/windows-deps-1}/wine}
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || { echo "wine-run: $wine not found: run scripts/install-deps.sh" >&2; exit 2; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # The first start sets the prefix up; it says so on stderr, which would disturb the program's own output.
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
