#!/usr/bin/env bash
# Runs a test program against a sandbox server of its own that cannot see this computer's
# folders (scripts/sandbox-server.sh run --hidden-folders), as a server on another machine: in a
# network namespace of its own (as root), so this runs inside another sandbox run as well.
#   tests/hidden-folders-test.sh PROJECT_ROOT TEST_PROGRAM [ARG...]
set -euo pipefail
root=$1
shift
exec env -u SORVANE_SANDBOX_NETNS -u SORVANE_SANDBOX_DIR -u SORVANE_SANDBOX_PID \
  "$root/scripts/sandbox-server.sh" run --hidden-folders -- "$@"
