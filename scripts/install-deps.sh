#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and benchmark.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libmariadb-dev mariadb-server mariadb-client
  libzip-dev zlib1g-dev libdeflate-dev
  libacl1-dev  # working and backup folders opened to the server's account alone
  libssl-dev  # SHA-256 digests of a backup's files
  openssl  # tests/engine/tls-server-test.sh: the test's own certificate authority
  libsimpleini-dev
  qt6-base-dev
  xvfb xdotool imagemagick  # scripts/screenshot.sh: the real window under a virtual display
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip python3 iproute2 util-linux
  7zip  # bench/archive_bench.py: the packer on every core beside zip
  mydumper  # bench/export_bench.py: mydumper and myloader, the parallel peers
  clang libclang-rt-14-dev
  fp-utils-3.2.2 libchm-bin python3-chm
  mingw-w64 wine64  # scripts/build-windows.sh and test-windows.sh: the Windows build, run under Wine
)

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_if_needed apt-get update -q
  # The packaged server tries to start itself and is refused by policy-rc.d; the project starts its own.
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" || {
    rc=$?
    # A refused service start makes the postinst fail on some images; settle and retry once.
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive dpkg --configure -a || true
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" || exit "$rc"
  }
fi
