#!/usr/bin/env bash
# Installs what the project needs, builds it and starts it against a throwaway local server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -x build/app/sorvane ]; then
  scripts/sandbox-server.sh run -- build/app/sorvane "$@"
else
  scripts/sandbox-server.sh run -- build/tools/sorvane-tool "${@:-help}"
fi
