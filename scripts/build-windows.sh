#!/usr/bin/env bash
# Cross-builds everything below the window for 64-bit Windows with mingw-w64: the libraries,
# sorvane-tool.exe and their tests, into build-windows/ (or SORVANE_WINDOWS_BUILD_DIR).
#
# The libraries it needs are built first from Debian's source packages (Connector/C from the
# mariadb package's libmariadb folder, libzip, zlib, libdeflate), SimpleIni from its Debian header
# and GoogleTest from /usr/src/googletest, into a cache folder kept between runs
# (scripts/windows-paths.sh): a library found there is not built again, a source not downloaded again.
# Installs nothing itself: scripts/install-deps.sh lists the compilers and Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${SORVANE_WINDOWS_BUILD_DIR:-build-windows}
. scripts/windows-paths.sh
deps=$SORVANE_WINDOWS_DEPS sources=$SORVANE_WINDOWS_SOURCES
jobs=${SORVANE_WINDOWS_JOBS:-2}
prefix=$deps/prefix
# The newest security version's files may be missing from the mirror; this one downloads.
mariadb_version=${SORVANE_WINDOWS_MARIADB_VERSION:-1:10.11.18-0+deb12u1}
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
export SORVANE_WINDOWS_PREFIX=$prefix

die() { echo "build-windows: $*" >&2; exit 2; }
say() { echo "build-windows: $*"; }

command -v $host-g++-posix >/dev/null || die "$host-g++-posix not found: run scripts/install-deps.sh"
[ -x /usr/lib/wine/wine64 ] || die "wine64 not found: run scripts/install-deps.sh"
[ -d /usr/src/googletest ] || die "/usr/src/googletest not found: run scripts/install-deps.sh"

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# retry TRIES COMMAND...: mirrors sometimes drop a download half-way.
retry() {
  local tries=$1 i
  shift
  for i in $(seq 1 "$tries"); do
    "$@" && return 0
    [ "$i" -lt "$tries" ] && { say "attempt $i of $tries failed: $*; trying again"; sleep $((i * 5)); }
  done
  return 1
}

# Debian's source packages are reachable once deb-src lines sit beside the deb ones.
has_source_lines() { [ -n "$(apt-cache showsrc zlib 2>/dev/null | sed -n '/^Package:/p')" ]; }
ensure_source_lines() {
  has_source_lines && return 0
  local list=/etc/apt/sources.list.d/sorvane-deb-src.sources
  say "adding deb-src lines beside the system's deb lines ($list)"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | sudo_if_needed tee "$list" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | sudo_if_needed tee /etc/apt/sources.list.d/sorvane-deb-src.list >/dev/null
  else
    die "no apt source list found to copy deb-src lines from"
  fi
  retry 3 sudo_if_needed apt-get update -q || die "apt-get update failed after 3 attempts"
  has_source_lines || die "deb-src lines added, yet apt-cache showsrc zlib finds nothing"
}

# fetch PACKAGE [VERSION]: the source package's files in $sources/PACKAGE, downloaded once;
# without VERSION the newest listed version whose files the mirror has (a new security version's
# files are sometimes missing there). Sets fetched_version.
fetch() {
  local name=$1 dir=$sources/$1 version candidates
  if [ -f "$dir/.fetched" ]; then fetched_version=$(cat "$dir/.fetched"); return 0; fi
  if [ -n "${2:-}" ]; then
    candidates=$2
  else
    candidates=$(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -rV | uniq)
  fi
  [ -n "$candidates" ] || die "apt-cache showsrc $name lists no version"
  rm -rf "$dir" && mkdir -p "$dir"
  for version in $candidates; do
    say "downloading the source of $name $version"
    if (cd "$dir" && retry 3 apt-get source --download-only -q "$name=$version") >"$sources/fetch-$name.log" 2>&1; then
      echo "$version" >"$dir/.fetched"
      fetched_version=$version
      return 0
    fi
    rm -f "$dir"/*
  done
  tail -20 "$sources/fetch-$name.log" >&2
  die "could not download the source of $name (tried: $(echo $candidates))"
}

# unpack PACKAGE WORKDIR [FOLDER]: the upstream tarball's contents (or only its FOLDER) in WORKDIR.
unpack() {
  local name=$1 work=$2 folder=${3:-} tarball
  tarball=$(ls "$sources/$name"/*.orig.tar.* | grep -v '\.asc$' | head -1)
  rm -rf "$work" && mkdir -p "$work"
  if [ -n "$folder" ]; then
    tar -xf "$tarball" -C "$work" --strip-components=1 --wildcards "*/$folder/*"
  else
    tar -xf "$tarball" -C "$work" --strip-components=1
  fi
}

# built NAME: true when the library is in the prefix already (mark_built NAME VERSION put it there).
built() { compgen -G "$prefix/.built-$1 *" >/dev/null; }
mark_built() { touch "$prefix/.built-$1 $2"; }


cmake_deps() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_CROSSCOMPILING_EMULATOR= "$@"
}

pc_file() {  # pc_file NAME VERSION LIBS [CFLAGS]
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
Name: $1
Description: $1 built for Windows
Version: $2
Cflags: -I\${prefix}/include ${4:-}
Libs: -L\${prefix}/lib $3
EOF
}

# static_library LIB WORK SOURCES...: the C sources compiled (WORK on the include path) into the
# prefix's lib/LIB; each object is named after its source's folder and name, as two folders may
# hold sources of the same name.
static_library() {
  local lib=$1 work=$2 f
  shift 2
  mkdir -p "$work/obj" "$prefix/include" "$prefix/lib"
  for f in "$@"; do
    $host-gcc-posix -O2 -I"$work" -c "$f" -o "$work/obj/$(basename "$(dirname "$f")")-$(basename "$f" .c).o"
  done
  rm -f "$prefix/lib/$lib"
  $host-ar rcs "$prefix/lib/$lib" "$work"/obj/*.o
}

# zlib's library is its top folder's sources compiled together (Debian's tarball has no win32/).
build_zlib() {
  local version work=$deps/work/zlib
  built zlib && return 0
  fetch zlib
  version=$fetched_version
  say "building zlib $version"
  unpack zlib "$work"
  static_library libz.a "$work" "$work"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
  cp "$work/zlib.h" "$work/zconf.h" "$prefix/include/"
  pc_file zlib "${version%%-*}" -lz
  mark_built zlib "$version"
}

# libdeflate's library is its lib/ sources compiled together; no build system needed for that.
build_libdeflate() {
  local version work=$deps/work/libdeflate
  built libdeflate && return 0
  fetch libdeflate
  version=$fetched_version
  say "building libdeflate $version"
  unpack libdeflate "$work"
  static_library libdeflate.a "$work" "$work"/lib/*.c "$work"/lib/*/*.c
  cp "$work/libdeflate.h" "$prefix/include/"
  pc_file libdeflate "${version%%-*}" -ldeflate
  mark_built libdeflate "$version"
}

build_libzip() {
  local version work=$deps/work/libzip
  built libzip && return 0
  fetch libzip
  version=$fetched_version
  say "building libzip $version"
  unpack libzip "$work"
  cmake_deps -S "$work" -B "$work/build" -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_WINDOWS_CRYPTO=ON >"$deps/build-libzip.log" 2>&1
  cmake --build "$work/build" -j "$jobs" --target install >>"$deps/build-libzip.log" 2>&1
  pc_file libzip "${version%%-*}" "-lzip -lz -lbcrypt"
  mark_built libzip "$version"
}

# Connector/C is the libmariadb folder of the server's source package; TLS goes through Schannel.
build_connector() {
  local work=$deps/work/libmariadb
  built libmariadb && return 0
  fetch mariadb "$mariadb_version"
  say "building Connector/C from mariadb $mariadb_version"
  unpack mariadb "$work" libmariadb
  # The authentication plugins of MySQL 8 and MariaDB are linked in: a lone program finds no plugin folder.
  # The Windows version is named on the command line because the certificate checks lower a named
  # version to Windows 7's, whose chain-engine settings every Windows since 7 and Wine accept; left
  # unnamed, mingw-w64's headers give Windows 10's larger settings, which Wine 8 refuses with
  # E_INVALIDARG, so no server certificate would verify against a CA file under Wine.
  cmake_deps -S "$work/libmariadb" -B "$work/build" -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF \
    -DCMAKE_C_FLAGS=-D_WIN32_WINNT=0x0A00 \
    -DCLIENT_PLUGIN_CACHING_SHA2_PASSWORD=STATIC -DCLIENT_PLUGIN_SHA256_PASSWORD=STATIC \
    -DCLIENT_PLUGIN_CLIENT_ED25519=STATIC -DCLIENT_PLUGIN_DIALOG=STATIC -DCLIENT_PLUGIN_MYSQL_CLEAR_PASSWORD=STATIC \
    -DWITH_EXTERNAL_ZLIB=ON -DINSTALL_LIBDIR=lib -DINSTALL_INCLUDEDIR=include/mariadb \
    -DINSTALL_PLUGINDIR=lib/plugin >"$deps/build-libmariadb.log" 2>&1
  cmake --build "$work/build" -j "$jobs" --target install >>"$deps/build-libmariadb.log" 2>&1
  pc_file libmariadb "3" "-lmariadbclient -lz -lws2_32 -lsecur32 -lcrypt32 -lbcrypt -lshlwapi -ladvapi32" \
    "-I\${prefix}/include/mariadb"
  mark_built libmariadb "$mariadb_version"
}

# SimpleIni is libsimpleini-dev's header, whose code Debian compiles apart (SI_IMPLEMENTATION):
# the library is that code for the one kind of file the settings use, without conversion.
build_simpleini() {
  local version work=$deps/work/simpleini
  version=$(dpkg-query -W -f='${Version}' libsimpleini-dev)
  built simpleini && return 0
  say "building SimpleIni $version"
  mkdir -p "$work" "$prefix/include" "$prefix/lib"
  cp /usr/include/SimpleIni.h "$prefix/include/"
  printf '%s\n' '#define SI_NO_CONVERSION' '#define SI_IMPLEMENTATION' '#include "SimpleIni.h"' \
    'template class CSimpleIniTempl<char, SI_GenericNoCase<char>, SI_ConvertA<char>>;' \
    'template class CSimpleIniTempl<char, SI_GenericCase<char>, SI_ConvertA<char>>;' >"$work/SimpleIni.cpp"
  $host-g++-posix -O2 -I"$prefix/include" -c "$work/SimpleIni.cpp" -o "$work/SimpleIni.o"
  rm -f "$prefix/lib/libsimpleini.a"
  $host-ar rcs "$prefix/lib/libsimpleini.a" "$work/SimpleIni.o"
  mark_built simpleini "$version"
}

build_googletest() {
  local version work=$deps/work/googletest
  version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || dpkg-query -W -f='${Version}' libgtest-dev)
  built googletest && return 0
  say "building GoogleTest $version"
  cmake_deps -S /usr/src/googletest -B "$work" -DBUILD_SHARED_LIBS=OFF >"$deps/build-googletest.log" 2>&1
  cmake --build "$work" -j "$jobs" --target install >>"$deps/build-googletest.log" 2>&1
  mark_built googletest "$version"
}

mkdir -p "$sources" "$deps/work" "$prefix"
ensure_source_lines
trap 'status=$?; [ "$status" -eq 0 ] || echo "build-windows: failed (status $status); the dependencies logs are in $deps" >&2' EXIT
for step in zlib libdeflate libzip connector simpleini googletest; do
  "build_$step"
done
rm -rf "$deps/work"

werror=OFF
[ -n "${CI:-}" ] && werror=ON
# Without debugging information, which slows the cross-build most and the package strips anyway;
# at -O2 as the Linux build (GCC 12 warns falsely of overlapping copies inside std::string at -O3).
# A build folder configured against another dependency folder (an older recipe) starts afresh:
# CMake keeps the libraries it found in its cache and would go on linking the old ones.
fresh=()
if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -q "$prefix" "$build_dir/CMakeCache.txt"; then fresh=(--fresh); fi
cmake "${fresh[@]}" -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSORVANE_WERROR="$werror" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSORVANE_BUILD_APP=OFF -DSORVANE_BUILD_BENCH=OFF "$@"
cmake --build "$build_dir" -j "$jobs"
