#!/usr/bin/env bash
# Tintara in a real window under Xvfb: click the plane at a known pixel, check
# that the swatch shows the colour the models give for it, open the sphere
# window with Enter and check that its picture appears, then close both
# windows with Alt+F4 and check the exit status. Xvfb is stopped on every
# path. Screenshots are left in BUILD/xvfb-test/.
#   scripts/xvfb-test.sh [BUILD_DIR]        (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
app=$build/apps/tintara/tintara
expected=$build/tests/xvfb/xvfb_expected_color
out=$build/xvfb-test
mkdir -p "$out"
for tool in Xvfb xdotool import convert; do
  command -v $tool >/dev/null || { echo "xvfb-test: $tool is missing"; exit 1; }
done

xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "xvfb-test: FAILED: $*"
  import -display "$DISPLAY" -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}

# A free display number: no lock file and no socket.
n=90
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

# Where the controls lie: the program's own dump, taken off-screen.
layout=$(printf 'key enter\nwait\ndump\nquit\n' | "$app" --headless)
rect() { # rect TOP ID -> "x y w h" (client coordinates; screen for ID 0)
  grep -F "\"top\": \"$1\"" <<<"$layout" | grep -F "\"id\": $2," | head -1 |
    sed -E 's/.*"rect": \[(-?[0-9]+), (-?[0-9]+), ([0-9]+), ([0-9]+)\].*/\1 \2 \3 \4/'
}
main=Tintara
sphere=$(grep -F '"id": 0,' <<<"$layout" | grep -vF "\"top\": \"$main\"" | head -1 |
  sed -E 's/.*"top": "([^"]*)".*/\1/')
[ -n "$sphere" ] || fail "no sphere window in the off-screen dump"
read -r px py pw ph <<<"$(rect $main 1010)"    # the plane
read -r sx sy sw sh <<<"$(rect $main 1031)"    # the swatch
read -r qx qy qw qh <<<"$(rect "$sphere" 1030)" # the sphere picture
# A captioned dialog's client area starts 3 pixels (frame) right of and 22
# (frame and caption) below its window's corner.
client_origin() { # client_origin WINDOW_ID -> "x y" on the screen
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo $((X + 3)) $((Y + 22))
}
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

"$app" --scale 1 >"$out/tintara.log" 2>&1 &
app_pid=$!
win=$(xdotool search --sync --onlyvisible --name "^$main\$" | head -1)
[ -n "$win" ] || fail "no window named $main"
read -r ox oy <<<"$(client_origin "$win")"

# Click the plane at client (100, 150) of the plane control.
cx=100 cy=150
want=$("$expected" 0 0 "$pw" "$ph" $cx $cy)
xdotool mousemove $((ox + px + cx)) $((oy + py + cy)) click 1
got=""
for _ in $(seq 50); do
  import -window root "$out/plane.png"
  got=$(pixel "$out/plane.png" $((ox + sx + sw / 2)) $((oy + sy + sh / 2)))
  [ "$got" = "$want" ] && break
  sleep 0.2
done
[ "$got" = "$want" ] || fail "swatch shows $got, the models give $want"
echo "xvfb-test: the swatch shows $got for plane pixel ($cx, $cy)"

# Enter presses the default button: the sphere window opens with a picture.
before=$(xdotool search --onlyvisible --name . | sort)
xdotool key Return
swin=""
for _ in $(seq 50); do
  swin=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name "^$sphere\$" | sort) | head -1)
  [ -n "$swin" ] && break
  sleep 0.1
done
[ -n "$swin" ] || fail "no sphere window after Enter"
read -r wx wy <<<"$(client_origin "$swin")"
colours=0
for _ in $(seq 50); do
  import -window root "$out/sphere.png"
  colours=$(convert "$out/sphere.png" -crop "${qw}x${qh}+$((wx + qx))+$((wy + qy))" +repage \
    -format %k info:)
  [ "$colours" -ge 50 ] && break
  sleep 0.2
done
[ "$colours" -ge 50 ] || fail "the sphere picture has $colours colours"
echo "xvfb-test: the sphere picture shows $colours colours"

# Alt+F4 closes the sphere window, then the main window: the program ends.
xdotool mousemove $((ox + 10)) $((oy + 10))
for _ in 1 2 3; do
  kill -0 "$app_pid" 2>/dev/null || break
  xdotool key alt+F4
  for _ in $(seq 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
done
if kill -0 "$app_pid" 2>/dev/null; then fail "tintara still runs after Alt+F4"; fi
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "tintara exited with status $status"
echo "xvfb-test: passed"
