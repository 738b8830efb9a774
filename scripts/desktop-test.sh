#!/usr/bin/env bash
# Tintara on real desktops: under a window manager (Openbox on Xvfb) and
# under Wayland (weston, its X11 backend inside Xvfb). Checks that the window
# manager and the program agree on stacking, activation and focus, that
# popups work under Wayland, and that losing the display ends the program
# with status 1 within a second. Every server is stopped on every path.
# Screenshots are left in BUILD/desktop-test/.
#   scripts/desktop-test.sh [BUILD_DIR]        (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
app=$(realpath "$build/apps/tintara/tintara")
out=$build/desktop-test
mkdir -p "$out"
out=$(realpath "$out")
for tool in Xvfb xdotool xprop import convert openbox weston; do
  command -v $tool >/dev/null || { echo "desktop-test: $tool is missing"; exit 1; }
done

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "desktop-test: FAILED: $*"
  [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$out/failure.png" 2>/dev/null
  exit 1
}
say() { echo "desktop-test: $*"; }

# A free display number: no lock file and no socket.
free_display() {
  local n=$1
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  echo $n
}
start_xvfb() { # start_xvfb FIRST_NUMBER: exports DISPLAY, sets xvfb_pid
  local n
  n=$(free_display "$1")
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb-$n.log" 2>&1 &
  xvfb_pid=$!
  pids+=("$xvfb_pid")
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && return; sleep 0.1; done
  fail "Xvfb did not start on $DISPLAY"
}
# Waits up to 2 s for a condition (a command) to hold.
until_true() {
  for _ in $(seq 40); do "$@" && return 0; sleep 0.05; done
  return 1
}
# Waits for a child process to end within SECONDS; sets ended_with to its
# status, or to "timeout".
status_within() { # status_within PID SECONDS
  local start deadline state
  start=$(date +%s%N)
  deadline=$((start + $2 * 1000000000))
  ended_with=timeout
  while state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ "$state" != Z* ]]; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 0
    sleep 0.02
  done
  ended_after_ms=$((($(date +%s%N) - start) / 1000000))
  ended_with=0
  wait "$1" || ended_with=$?
}

# Where the controls lie: the program's own dump, taken off-screen.
layout=$(printf 'key enter\nwait\ndump\nquit\n' | "$app" --headless)
main=Tintara
sphere=$(grep -F '"id": 0,' <<<"$layout" | grep -vF "\"top\": \"$main\"" | head -1 |
  sed -E 's/.*"top": "([^"]*)".*/\1/')
[ -n "$sphere" ] || fail "no sphere window in the off-screen dump"
rect() { # rect TOP ID -> "x y w h" (client coordinates; screen for ID 0)
  grep -F "\"top\": \"$1\"" <<<"$layout" | grep -F "\"id\": $2," | head -1 |
    sed -E 's/.*"rect": \[(-?[0-9]+), (-?[0-9]+), ([0-9]+), ([0-9]+)\].*/\1 \2 \3 \4/'
}
read -r tx ty tw th <<<"$(rect $main 1029)" # the tab control
geometry() { # geometry WINDOW_ID -> "x y w h" on the screen
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X" "$Y" "$WIDTH" "$HEIGHT"
}
visible() { { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; } | head -1; }
shown() { [ -n "$(visible "$1")" ]; }
gone() { [ -z "$(visible "$1")" ]; }
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -nE 's/.*# (0x[0-9a-f]+).*/\1/p'; }
hex() { printf '0x%x' "$1"; }
active() { xprop -root _NET_ACTIVE_WINDOW | sed -nE 's/.*# (0x[0-9a-f]+).*/\1/p'; }
is_active() { [ "$(active)" = "$(hex "$1")" ]; }
# The stacking order the window manager keeps, bottom first.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed -E 's/.*# //; s/,//g'; }
above() { # above A B: window A lies above window B
  local order a b i=0
  order=$(stacking)
  a=$(hex "$1")
  b=$(hex "$2")
  for w in $order; do
    [ "$w" = "$b" ] && b=$i
    [ "$w" = "$a" ] && a=$i
    i=$((i + 1))
  done
  [[ "$a" =~ ^[0-9]+$ && "$b" =~ ^[0-9]+$ ]] && [ "$a" -gt "$b" ]
}

# --- Openbox -------------------------------------------------------------------------

say "== Openbox on Xvfb"
start_xvfb 90
openbox >"$out/openbox.log" 2>&1 &
pids+=($!)
# Openbox names itself before it manages windows; a window mapped in between
# is taken over without being activated. It is ready once its client lists
# and work area are on the root window.
openbox_ready() { ! xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST_STACKING _NET_WORKAREA 2>&1 | grep -q "not found"; }
until_true openbox_ready || fail "openbox did not start"
sleep 0.3
"$app" --scale 1 >"$out/tintara-openbox.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
win=""
for _ in $(seq 100); do win=$(visible "$main"); [ -n "$win" ] && break; sleep 0.1; done
[ -n "$win" ] || fail "no window named $main"
read -r mx my mw mh <<<"$(geometry "$win")"
ox=$((mx + 3)) oy=$((my + 22)) # client origin: frame 3, caption 19
[ "$(xprop -id "$win" WM_CLASS | sed -E 's/.*= "([^"]*)".*/\1/')" = io.github.tintara.Tintara ] ||
  fail "WM_CLASS is $(xprop -id "$win" WM_CLASS)"
until_true is_active "$win" || fail "the window manager did not activate the main window"

# The sphere opens above the main window, transient for it, and active.
xdotool key Return
until_true shown "$sphere" || fail "no sphere window after Enter"
swin=$(visible "$sphere")
[ "$(transient_for "$swin")" = "$(hex "$win")" ] || fail "the sphere is not transient for the main window"
say "WM_TRANSIENT_FOR of the sphere names the main window"

# Alt+C right after the sphere opened presses its Close; the focus is back
# on "Show Sphere", so Enter opens the sphere again.
sleep 0.3
xdotool key alt+c
until_true gone "$sphere" || fail "Alt+C did not close the sphere"
sleep 0.3
xdotool key Return
until_true shown "$sphere" || fail "Enter after the sphere closed did not open it again"
swin=$(visible "$sphere")
say "Alt+C closes the sphere; the focus returns to Show Sphere"

# A click on the main window (the right edge of the plane, away from the
# sphere) leaves the sphere above it.
read -r px py pw ph <<<"$(rect $main 1010)"
xdotool mousemove $((ox + px + pw - 5)) $((oy + py + 5)) click 1
until_true is_active "$win" || fail "the click did not activate the main window"
above "$swin" "$win" || fail "the sphere went below the main window after a click on it"
import -window root "$out/openbox-sphere-above.png"
say "after a click on the main window the sphere stays above it"

# A click on a visible tab selects it: the first read-out label changes.
read -r lx ly lw lh <<<"$(rect $main 1015)"
label() { import -window root -crop "${lw}x${lh}+$((ox + lx))+$((oy + ly))" +repage "$1"; }
label "$out/label-before.png"
xdotool mousemove $((ox + tx + 55)) $((oy + ty + 10)) click 1
changed() {
  label "$out/label-after.png"
  [ "$(compare -metric AE "$out/label-before.png" "$out/label-after.png" null: 2>&1 || true)" != 0 ]
}
until_true changed || fail "a click on the second tab did not select it"
say "a click on a visible tab selects it"

# An instantaneous click on the caption leaves the window where it was.
xdotool mousemove $((mx + mw / 2)) $((my + 10)) click 1
sleep 0.3
xdotool mousemove $((mx + mw / 2 + 120)) $((my + 140))
sleep 0.5
read -r nx ny _ _ <<<"$(geometry "$win")"
[ "$nx $ny" = "$mx $my" ] || fail "a caption click moved the window from $mx,$my to $nx,$ny"
say "a quick caption click leaves the window at $mx,$my"

# A real drag on the caption moves the window (the window manager's move).
xdotool mousemove $((mx + mw / 2)) $((my + 10)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((mx + mw / 2 + step * 10)) $((my + 10 + step * 5))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.5
read -r nx ny _ _ <<<"$(geometry "$win")"
[ "$nx $ny" != "$mx $my" ] || fail "a drag on the caption did not move the window"
say "a drag on the caption moves the window to $nx,$ny"
mx=$nx my=$ny ox=$((mx + 3)) oy=$((my + 22))

# The sphere hides while the main window is minimised and comes back with it.
xdotool mousemove $((mx + mw - 5 - 16 - 2 - 8)) $((my + 5 + 7)) click 1
until_true gone "$sphere" || fail "the sphere stayed on screen with the main window minimised"
until_true gone "$main" || fail "the minimise box did not minimise the main window"
xdotool windowactivate "$win"
until_true shown "$main" || fail "the main window did not come back"
until_true shown "$sphere" || fail "the sphere did not come back with the main window"
swin=$(visible "$sphere")
[ "$(transient_for "$swin")" = "$(hex "$win")" ] || fail "the sphere came back without WM_TRANSIENT_FOR"
say "the sphere hides with the minimised main window and comes back with it"
# Then the program falls idle: the two windows do not take the activation
# from each other.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
sleep 0.5
t0=$(cpu_ticks)
sleep 1
busy=$(($(cpu_ticks) - t0))
[ "$busy" -le 20 ] || fail "tintara used $busy of 100 CPU ticks in a second after the restore"
say "idle after the restore ($busy CPU ticks in a second)"

# The About box from the system menu: transient for the main window and
# centred over it.
# (Openbox keeps Alt+Space for its own window menu: the caption icon opens
# the program's.)
xdotool mousemove $((ox + 8)) $((oy - 11)) click 1
sleep 0.3
xdotool key a
about_shown() { [ -n "$(visible 'About .*')" ]; }
until_true about_shown || fail "no About box"
about=$(visible 'About .*')
[ "$(transient_for "$about")" = "$(hex "$win")" ] || fail "the About box is not transient for the main window"
read -r ax ay aw ah <<<"$(geometry "$about")"
dx=$(((ax + aw / 2) - (mx + mw / 2))) dy=$(((ay + ah / 2) - (my + mh / 2)))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "the About box is off the main window's centre by $dx,$dy"
import -window root "$out/openbox-about.png"
say "the About box is transient for the main window and centred over it"
# The first Enter closes it.
xdotool key Return
until_true eval '! about_shown' || fail "the first Enter did not close the About box"
say "the first Enter closes the About box"

# Losing the X server ends the program with status 1 within a second.
kill -9 "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
status_within "$app_pid" 1
[ "$ended_with" = 1 ] || fail "after the X server went away tintara ended with '$ended_with' (want 1 within 1 s)"
grep -q "connection to the display was lost" "$out/tintara-openbox.log" || fail "no message about the lost display"
say "losing the X server ends tintara with status 1 (after ${ended_after_ms} ms)"

# --- Wayland -------------------------------------------------------------------------

say "== weston (X11 backend on Xvfb), SDL_VIDEODRIVER=wayland"
start_xvfb 90
runtime=$(mktemp -d)
chmod 700 "$runtime"
socket=tintara-test-$$
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --socket="$socket" \
  --width=1200 --height=1000 --idle-time=0 >"$out/weston.log" 2>&1 &
weston_pid=$!
pids+=("$weston_pid")
for _ in $(seq 100); do [ -S "$runtime/$socket" ] && break; sleep 0.1; done
[ -S "$runtime/$socket" ] || fail "weston did not start"
sleep 1
wayland() { env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SDL_VIDEODRIVER=wayland "$@"; }

# The system menu (from the keyboard and from the caption icon), the About
# box and the sphere's drop-down list, driven by a script in the real
# windows: the program keeps running and ends with status 0.
cat >"$out/wayland.script" <<EOF
key alt+space
wait
key escape
wait
click $main 0 8 -11
wait
key escape
wait
key alt+space
wait
key a
wait
dump
key enter
wait
key alt+s
wait
click $sphere 1035
wait
key down
key enter
wait
dump $sphere
click "$sphere" 0 300 -11 right
wait
dump
key escape
wait
key alt+c
wait
key alt+x
EOF
status=0
(cd "$out" && wayland timeout 60 "$app" --scale 1 --script wayland.script >wayland.out 2>wayland.err) ||
  status=$?
[ "$status" = 0 ] || fail "the Wayland script ended with status $status: $(cat "$out/wayland.err")"
grep -qF '"text": "About ' "$out/wayland.out" || fail "no About box under Wayland"
grep -F '"id": 1035,' "$out/wayland.out" | grep -qF '"selection": 1' ||
  fail "the drop-down list did not choose under Wayland"
say "system menu, About box and drop-down list under Wayland: status 0"
# A menu opened where it would reach past the right edge of its window (a
# right click on the sphere's caption) is moved inside the window, which is
# as far as a popup reaches under Wayland.
menu_rect=$(grep -F '"class": "#32768"' "$out/wayland.out" | tail -1 |
  sed -E 's/.*"rect": \[(-?[0-9]+), (-?[0-9]+), ([0-9]+), ([0-9]+)\].*/\1 \2 \3 \4/')
sphere_rect=$(grep -F "\"top\": \"$sphere\"" "$out/wayland.out" | grep -F '"id": 0,' | tail -1 |
  sed -E 's/.*"rect": \[(-?[0-9]+), (-?[0-9]+), ([0-9]+), ([0-9]+)\].*/\1 \2 \3 \4/')
read -r qx qy qw qh <<<"$menu_rect"
read -r sx sy sw sh <<<"$sphere_rect"
[ -n "$qw" ] && [ -n "$sw" ] || fail "no menu or no sphere in the Wayland dump"
[ "$qx" -ge "$sx" ] && [ "$qy" -ge "$sy" ] && [ $((qx + qw)) -le $((sx + sw)) ] &&
  [ $((qy + qh)) -le $((sy + sh)) ] ||
  fail "the menu at $menu_rect reaches past the sphere at $sphere_rect under Wayland"
say "a menu that would reach past its window is moved inside it under Wayland"

# A menu open, for the eye; then losing the compositor ends the program with
# status 1 within a second.
wayland "$app" --scale 1 >"$out/tintara-weston.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
sleep 2
xdotool key alt+space
sleep 1
import -window root "$out/weston-menu.png"
kill -0 "$app_pid" 2>/dev/null || fail "tintara ended with the system menu open under Wayland"
# The sphere (active: its caption is the only dark blue one) with its system
# menu opened by a right click near the right end of its caption, where the
# menu would reach past the window.
xdotool key Escape
sleep 0.5
xdotool key Return
sleep 1.5
import -window root "$out/weston-sphere.png"
# The caption: dark blue runs at least 201 pixels long (the erosion leaves
# them 100 pixels shorter at either end).
read -r cw ch cx cy <<<"$(convert "$out/weston-sphere.png" -fill white +opaque 'rgb(0,0,128)' \
  -fill black -opaque 'rgb(0,0,128)' -negate -morphology Erode rectangle:201x1 \
  -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')"
if [ -n "$cy" ] && [ "$ch" -lt 30 ]; then
  xdotool mousemove $((cx + cw + 100 - 60)) $((cy + ch / 2)) click 3
  sleep 1
  import -window root "$out/weston-menu-inside.png"
  kill -0 "$app_pid" 2>/dev/null || fail "tintara ended with the sphere's menu open under Wayland"
  xdotool key Escape
else
  say "no active caption found in weston-sphere.png: no screenshot of the moved menu"
fi
kill -9 "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
status_within "$app_pid" 1
[ "$ended_with" = 1 ] || fail "after the compositor went away tintara ended with '$ended_with' (want 1 within 1 s)"
say "losing the compositor ends tintara with status 1 (after ${ended_after_ms} ms)"
rm -rf "$runtime"
say "passed"
