# Where the Windows build keeps what it reuses between runs; sourced by the Windows scripts.
sorvane_cache=${XDG_CACHE_HOME:-$HOME/.cache}/sorvane
# The downloaded source packages, whatever is built from them.
export SORVANE_WINDOWS_SOURCES=${SORVANE_WINDOWS_SOURCES:-$sorvane_cache/windows-sources}
# The libraries built for Windows. The folder's name carries the recipe's number: a change to
# how scripts/build-windows.sh builds a library raises it, so nothing built the old way is reused.
export SORVANE_WINDOWS_DEPS=${SORVANE_WINDOWS_DEPS:-$sorvane_cache/windows-deps-3}
