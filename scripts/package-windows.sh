#!/usr/bin/env bash
# Writes sorvane-tool-windows-x64.zip from the Windows build (scripts/build-windows.sh): the
# program, any DLL it needs that Windows does not bring, the README's part on the tool as
# README-sorvane-tool.txt, and the manual sorvane.chm (from the Linux build, scripts/build.sh).
#   scripts/package-windows.sh [ZIP]      (default: build-windows/sorvane-tool-windows-x64.zip)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${SORVANE_WINDOWS_BUILD_DIR:-build-windows}
. scripts/windows-paths.sh
prefix=$SORVANE_WINDOWS_DEPS/prefix
program=$build_dir/tools/sorvane-tool.exe
manual=${SORVANE_BUILD_DIR:-build}/app/sorvane.chm
zip=$(realpath -m "${1:-$build_dir/sorvane-tool-windows-x64.zip}")

die() { echo "package-windows: $*" >&2; exit 2; }
[ -f "$program" ] || die "$program not found: run scripts/build-windows.sh first"
[ -f "$manual" ] || die "$manual not found: run scripts/build.sh first"

stage=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$program" "$manual" "$stage/"
# The build keeps debugging information; the package does without it.
x86_64-w64-mingw32-strip "$stage/sorvane-tool.exe"

# The program links its libraries in; a DLL it still imports from the build's own libraries
# (not from Windows) goes beside it.
for dll in $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/.*DLL Name: //p'); do
  for dir in "$prefix/bin" "$prefix/lib" /usr/x86_64-w64-mingw32/lib /usr/lib/gcc/x86_64-w64-mingw32/*-posix; do
    if [ -f "$dir/$dll" ]; then cp "$dir/$dll" "$stage/"; break; fi
  done
done

# The README's paragraph on the tool, with Windows line ends.
awk '/^\*\*sorvane-tool\.\*\*/ { on = 1 } on && /^$/ { exit } on' README.md | sed 's/$/\r/' >"$stage/README-sorvane-tool.txt"
[ -s "$stage/README-sorvane-tool.txt" ] || die "the README's part on sorvane-tool was not found"

rm -f "$zip"
(cd "$stage" && zip -q -X "$zip" ./*)
echo "$zip"
