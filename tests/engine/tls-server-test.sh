#!/usr/bin/env bash
# Runs the TLS tests against a sandbox server of their own: a certificate authority and a server
# certificate for 127.0.0.1 made here with openssl, a second authority that signed nothing, and
# require_secure_transport=ON. The server gets a network namespace of its own (as root), so this
# runs inside another sandbox run as well.
#   tests/engine/tls-server-test.sh PROJECT_ROOT TEST_PROGRAM
set -euo pipefail
root=$1 program=$2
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
  printf 'subjectAltName=IP:127.0.0.1\n' >server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 2 -extfile server.ext \
    -out server.pem
} >openssl.log 2>&1 || { cat openssl.log >&2; exit 1; }
chmod 644 ./*.pem

env -u SORVANE_SANDBOX_NETNS -u SORVANE_SANDBOX_DIR -u SORVANE_SANDBOX_PID \
  "$root/scripts/sandbox-server.sh" run \
  --server-option "--ssl-ca=$dir/ca.pem" --server-option "--ssl-cert=$dir/server.pem" \
  --server-option "--ssl-key=$dir/server-key.pem" --server-option --require-secure-transport=ON \
  -- env SORVANE_TLS_DIR="$dir" "$program" --gtest_filter='TlsOnTlsServer.*'
