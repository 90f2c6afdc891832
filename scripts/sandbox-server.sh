#!/usr/bin/env bash
# A throwaway MariaDB server on 127.0.0.1:3306 for the tests and for trying the program.
#
#   scripts/sandbox-server.sh run [--fixture FILE.sql]... [--server-option OPT]... [--hidden-folders]
#                                 -- COMMAND [ARG...]
#       start a fresh server, load the fixtures, run COMMAND, then stop the server
#       and remove its folder; exits with COMMAND's status. Each --server-option is added to
#       the server's command line (--ssl-cert=F, --require-secure-transport=ON, …).
#       --hidden-folders (as root): a server that cannot see the caller's folders, as one on
#       another machine or under systemd's PrivateTmp and ProtectHome: it runs in a mount
#       namespace of its own with empty /tmp, /root and /home, its folder under /var/tmp and
#       secure_file_priv on a folder of its own (files/ there). A restart keeps the options.
#   scripts/sandbox-server.sh start [--fixture FILE.sql]... [--server-option OPT]... [--hidden-folders]
#       start one and leave it running
#   scripts/sandbox-server.sh stop                             stop the one that start left
#   scripts/sandbox-server.sh kill                             inside COMMAND: kill the run's server
#       at once (SIGKILL, as a crash would) and wait until its port is closed
#   scripts/sandbox-server.sh restart                          inside COMMAND: start the run's
#       server again on its data folder and wait until it answers (its pid: server.pid)
#
# COMMAND sees SORVANE_SANDBOX_DIR (the server's folder: data/, sock, error.log,
# general.log), SORVANE_SANDBOX_PID, and SORVANE_SANDBOX_HIDDEN_FOLDERS=1 with --hidden-folders. Root logs in over TCP with an empty password.
# As root the server runs under the mysql account, as a packaged server does, so that
# files it writes and reads carry that account's permissions; and "run" puts the server and
# COMMAND in a network namespace of their own, so that several runs (and any server the
# machine already has on port 3306) never meet. Set SORVANE_SANDBOX_SHARED_NET=1 to stay in
# the machine's own network.
set -euo pipefail

PORT=3306
HOST=127.0.0.1
STATE_FILE=${TMPDIR:-/tmp}/sorvane-sandbox.dir

die() { echo "sandbox-server: $*" >&2; exit 2; }

server_user() {
  if [ "$(id -u)" -eq 0 ]; then echo mysql; else id -un; fi
}

port_in_use() {
  (exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null
}

# Over TCP as the tests log in; through the socket when the run's server options may refuse a
# plain TCP login (--require-secure-transport=ON).
client() {
  if [ -n "${CLIENT_SOCKET:-}" ]; then
    mariadb --no-defaults --protocol=SOCKET --socket="$CLIENT_SOCKET" --user=root "$@"
  else
    mariadb --no-defaults --protocol=TCP --host="$HOST" --port="$PORT" --user=root "$@"
  fi
}

start_server() {
  command -v mariadbd >/dev/null || die "mariadbd not found: run scripts/install-deps.sh"
  port_in_use && die "port $PORT on $HOST is already in use (another server running? try: $0 stop)"

  local dir user
  user=$(server_user)
  if [ -n "$HIDDEN_FOLDERS" ]; then
    [ "$(id -u)" -eq 0 ] || die "--hidden-folders needs root"
    dir=$(mktemp -d /var/tmp/sorvane-sandbox.XXXXXX)
  else
    dir=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-sandbox.XXXXXX")
  fi
  chmod 755 "$dir"
  # The server account must be able to reach the folder through all its parents.
  # Its temporary files go to a folder of its own: the caller's TMPDIR may be closed to it.
  mkdir -p "$dir/data" "$dir/tmp" "$dir/files"
  [ "$user" = "$(id -un)" ] || chown "$user" "$dir" "$dir/data" "$dir/tmp" "$dir/files"
  [ -z "$HIDDEN_FOLDERS" ] || touch "$dir/hidden-folders"

  TMPDIR=$dir/tmp mariadb-install-db --no-defaults --datadir="$dir/data" --user="$user" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
    || { cat "$dir/install.log" >&2; die "mariadb-install-db failed"; }

  printf '%s\n' "${SERVER_OPTIONS[@]}" >"$dir/server-options"
  launch_server "$dir" "$user"
  echo "$dir"
}

choose_client() {
  if grep -q . "$1/server-options" 2>/dev/null; then CLIENT_SOCKET=$1/sock; fi
}

# Starts mariadbd on the folder's data, with the options its run was given, and waits until it
# answers; its pid goes to server.pid.
launch_server() {
  local dir=$1 user=$2 extra=() hide=() files=
  mapfile -t extra < <(grep -v '^$' "$dir/server-options" 2>/dev/null || true)
  choose_client "$dir"
  if [ -f "$dir/hidden-folders" ]; then
    # unshare and sh exec in turn, so the pid below stays the server's.
    hide=(unshare --mount --propagation private sh -c \
      'for d in /tmp /root /home; do mount -t tmpfs -o mode=1777 tmpfs "$d" || exit 1; done; exec "$@"' sandbox)
    files=$dir/files
  fi
  TMPDIR=$dir/tmp "${hide[@]}" mariadbd --no-defaults --datadir="$dir/data" --user="$user" \
    --port="$PORT" --bind-address="$HOST" --socket="$dir/sock" --pid-file="$dir/pid" \
    --log-error="$dir/error.log" --secure-file-priv="$files" \
    --general-log=1 --general-log-file="$dir/general.log" \
    --innodb-buffer-pool-size=128M --skip-name-resolve "${extra[@]}" \
    >/dev/null 2>&1 &
  local pid=$!
  echo "$pid" >"$dir/server.pid"

  local i
  for i in $(seq 1 120); do
    if client -e 'SELECT 1' >/dev/null 2>&1; then
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || { cat "$dir/error.log" >&2; die "the server stopped while starting"; }
    sleep 0.25
  done
  cat "$dir/error.log" >&2
  die "the server did not answer within 30 seconds"
}

load_fixture() {
  client <"$1" || die "fixture $1 failed"
}

stop_server() {
  local dir=$1 pid
  [ -d "$dir" ] || return 0
  pid=$(cat "$dir/server.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}

parse_fixtures() {
  FIXTURES=()
  SERVER_OPTIONS=()
  HIDDEN_FOLDERS=
  while [ $# -gt 0 ]; do
    case $1 in
      --fixture) [ $# -ge 2 ] || die "--fixture needs a file"; FIXTURES+=("$2"); shift 2 ;;
      --server-option) [ $# -ge 2 ] || die "--server-option needs a value"; SERVER_OPTIONS+=("$2"); shift 2 ;;
      --hidden-folders) HIDDEN_FOLDERS=1; shift ;;
      --) shift; REST=("$@"); return 0 ;;
      *) die "unknown argument: $1" ;;
    esac
  done
  REST=()
}

# Re-runs this script in a private network namespace with its own loopback, where that can be had.
private_network() {
  [ "$(id -u)" -eq 0 ] || return 1
  [ -z "${SORVANE_SANDBOX_SHARED_NET:-}" ] && [ -z "${SORVANE_SANDBOX_NETNS:-}" ] || return 1
  command -v unshare >/dev/null && command -v ip >/dev/null || return 1
  unshare --net true 2>/dev/null || return 1
}

cmd=${1:-}
[ -n "$cmd" ] && shift
case $cmd in
  run)
    if private_network; then
      exec unshare --net env SORVANE_SANDBOX_NETNS=1 bash -c 'ip link set lo up && exec "$0" run "$@"' "$0" "$@"
    fi
    parse_fixtures "$@"
    [ "${#REST[@]}" -gt 0 ] || die "usage: $0 run [--fixture FILE]... -- COMMAND"
    dir=$(start_server)
    trap 'stop_server "$dir"' EXIT INT TERM
    choose_client "$dir"
    for f in "${FIXTURES[@]}"; do load_fixture "$f"; done
    export SORVANE_SANDBOX_DIR=$dir SORVANE_SANDBOX_PID
    [ -z "$HIDDEN_FOLDERS" ] || export SORVANE_SANDBOX_HIDDEN_FOLDERS=1
    SORVANE_SANDBOX_PID=$(cat "$dir/server.pid")
    set +e
    "${REST[@]}"
    rc=$?
    set -e
    exit "$rc"
    ;;
  start)
    parse_fixtures "$@"
    dir=$(start_server)
    choose_client "$dir"
    for f in "${FIXTURES[@]}"; do load_fixture "$f"; done
    echo "$dir" >"$STATE_FILE"
    echo "sandbox server running on $HOST:$PORT, folder $dir"
    echo "export SORVANE_SANDBOX_DIR=$dir SORVANE_SANDBOX_PID=$(cat "$dir/server.pid")"
    ;;
  kill)
    [ -n "${SORVANE_SANDBOX_DIR:-}" ] || die "kill works inside '$0 run -- COMMAND' only"
    pid=$(cat "$SORVANE_SANDBOX_DIR/server.pid")
    kill -9 "$pid" 2>/dev/null || true
    # The port closes as the process dies, also while it waits to be reaped.
    for _ in $(seq 1 120); do port_in_use || exit 0; sleep 0.05; done
    die "the server did not go away"
    ;;
  restart)
    [ -n "${SORVANE_SANDBOX_DIR:-}" ] || die "restart works inside '$0 run -- COMMAND' only"
    port_in_use && die "the server of $SORVANE_SANDBOX_DIR still answers on $HOST:$PORT"
    launch_server "$SORVANE_SANDBOX_DIR" "$(server_user)"
    ;;
  stop)
    [ -f "$STATE_FILE" ] || die "no server started by '$0 start'"
    stop_server "$(cat "$STATE_FILE")"
    rm -f "$STATE_FILE"
    ;;
  *)
    sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
