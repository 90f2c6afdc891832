#!/usr/bin/env bash
# Takes the README's picture of the main window: the real program under Xvfb, with both panels,
# connected to a throwaway server, backing up the sample database shop (made big enough that the
# backup lasts a few seconds) with its progress shown.
#
#   scripts/screenshot.sh [OUT.png]     default docs/main-window.png; build first (scripts/build.sh)
#
# The program runs from a scratch folder with its own sorvane.ini, so no settings file of yours
# is read or written. SORVANE_BUILD_DIR names the build folder (default build).
set -euo pipefail
cd "$(dirname "$0")/.."

die() { echo "screenshot: $*" >&2; exit 2; }

if [ "${1:-}" != --inside-sandbox ]; then
  out=${1:-docs/main-window.png}
  program=${SORVANE_BUILD_DIR:-build}/app/sorvane
  [ -x "$program" ] || die "$program not found: run scripts/build.sh first"
  for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || die "$tool not found: run scripts/install-deps.sh"
  done
  exec scripts/sandbox-server.sh run -- "$0" --inside-sandbox "$(realpath "$program")" "$(realpath -m "$out")"
fi

program=$2
out=$3
sql() { mariadb --protocol=TCP -h 127.0.0.1 -u root "$@"; }
sql <tests/fixtures/shop.sql
sql -e "CREATE TABLE shop.visits (id INT PRIMARY KEY, page VARCHAR(80), at DATETIME) ENGINE=MyISAM;
        INSERT INTO shop.visits SELECT seq, CONCAT('/products/', seq MOD 977), NOW() - INTERVAL seq SECOND
        FROM shop.seq_1_to_8000000;"
work=$(mktemp -d)
cp "$program" "$work/sorvane"
cat >"$work/sorvane.ini" <<EOF
[General]
host=127.0.0.1
login=root
savepath=$work/backups
Promode=1
EOF

# A display number nobody uses.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=:$display

xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

QT_QPA_PLATFORM=xcb "$work/sorvane" >/dev/null 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Sorvane$' | head -n 1)
[ -n "$window" ] || die "the main window did not appear"
sleep 1

# The client area is 496 high below the menu bar (the panels' 434 and the progress area under
# them); controls sit at their designed places in it.
eval "$(xdotool getwindowgeometry --shell "$window")"
top=$((HEIGHT - 496))
click() { xdotool mousemove --window "$window" "$1" $((top + $2)) click 1; sleep "${3:-1}"; }
click 43 90      # Connect (Button1 at 8, 78 in the left panel)
click 60 153     # the first database's name, which puts the keyboard in the list
xdotool type shop
xdotool key space   # ticks shop
sleep 0.5
click 46 359 1.5 # Backup (Button2 at 6, 219 in Panel3, which starts at 1, 128)
xdotool mousemove 1000 760
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "$out"
