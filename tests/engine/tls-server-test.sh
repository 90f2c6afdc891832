#!/usr/bin/env bash
# Runs the TLS tests against a sandbox server of their own: a certificate authority and a server
# certificate for 127.0.0.1 made here with openssl, a second authority that signed nothing, and
# require_secure_transport=ON. The server gets a network namespace of its own (as root), so this
# runs inside another sandbox run as well.
#   tests/engine/tls-server-test.sh PROJECT_ROOT [--wine PREFIX] TEST_PROGRAM
# --wine: TEST_PROGRAM is a Windows program, run under Wine in the Wine prefix PREFIX. Wine's
# server opens the program's sockets, so the prefix must be one whose server runs in no other
# network (the caller's prefix has its server in the caller's network, with the plain server);
# the program names the certificates' folder as Windows does, through the drive Z:.
set -euo pipefail
root=$1 prefix=
shift
if [ "$1" = --wine ]; then prefix=$2; shift 2; fi
program=$1
# The names the server's certificate is issued for. Wine's certificate checks (crypt32 of Wine
# 8.0) match the server's name against the DNS names of a certificate only, never against its IP
# addresses, so under Wine the address is given as a DNS name too.
names=IP:127.0.0.1
[ -z "$prefix" ] || names=IP:127.0.0.1,DNS:127.0.0.1
dir=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-tls.XXXXXX")
trap 'rm -rf "$dir"' EXIT
# The server reads its certificate and key under its own account.
chmod 755 "$dir"
cd "$dir"
make_ca() { openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1" -keyout "$2-key.pem" -out "$2.pem"; }
{
  make_ca "Sorvane test CA" ca
  make_ca "Sorvane other CA" other-ca
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server-key.pem -out server.csr
  printf 'subjectAltName=%s\n' "$names" >server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 2 -extfile server.ext \
    -out server.pem
} >openssl.log 2>&1 || { cat openssl.log >&2; exit 1; }
chmod 644 ./*.pem
# The CA file once more in folders whose names are not ASCII, as a person's own folders often
# are: one whose letters a Western code page holds, one whose letters none holds.
for folder in "Zoë" "証明書"; do mkdir "$folder" && cp ca.pem "$folder/"; done

run=(env SORVANE_TLS_DIR="$dir" "$program")
if [ -n "$prefix" ]; then
  windows_dir="Z:${dir//\//\\}"
  # The prefix's server ends with the run, so that none outlives the run's network.
  run=(env SORVANE_TLS_DIR="$windows_dir" WINEPREFIX="$prefix" bash -c \
    '"$0" "$@"; status=$?; /usr/lib/wine/wineserver -k 2>/dev/null; exit $status' \
    "$root/scripts/wine-run.sh" "$program")
fi
env -u SORVANE_SANDBOX_NETNS -u SORVANE_SANDBOX_DIR -u SORVANE_SANDBOX_PID \
  "$root/scripts/sandbox-server.sh" run \
  --server-option "--ssl-ca=$dir/ca.pem" --server-option "--ssl-cert=$dir/server.pem" \
  --server-option "--ssl-key=$dir/server-key.pem" --server-option --require-secure-transport=ON \
  -- "${run[@]}" --gtest_filter='TlsOnTlsServer.*'
