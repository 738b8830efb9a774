#!/usr/bin/env bash
# The Eyedropper in a real window under Xvfb: with the root window painted
# #3366cc (xsetroot), the button starts picking, a click with xdotool
# outside Tintara's windows picks that colour (the swatch in a screenshot
# shows it, and the code field holds it when it shows codes); a second run
# moves the pointer over the desktop and cancels with Escape (the swatch
# keeps its colour). Screenshots of the magnifier over the plane and over the
# desktop and logs go to BUILD/xvfb-pick-test/.
#   scripts/xvfb-pick-test.sh [BUILD_DIR]        (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
app=$build/apps/tintara/tintara
out=$build/xvfb-pick-test
mkdir -p "$out"
for tool in Xvfb xdotool xsetroot import convert; do
  command -v $tool >/dev/null || { echo "xvfb-pick-test: $tool is missing"; exit 1; }
done
[ -x "$app" ] || { echo "xvfb-pick-test: $app is missing"; exit 1; }

xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "xvfb-pick-test: FAILED: $*"
  import -display "$DISPLAY" -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}
. scripts/xvfb-start.sh
xvfb_start 1024x768x24
xsetroot -solid '#3366cc'

# Where the controls lie: the program's own dump, taken off-screen.
layout=$(printf 'dump Tintara\nquit\n' | "$app" --headless)
rect() { # rect ID -> "x y w h" in the main window's client coordinates
  grep -F "\"id\": $1," <<<"$layout" | head -1 |
    sed -E 's/.*"rect": \[(-?[0-9]+), (-?[0-9]+), ([0-9]+), ([0-9]+)\].*/\1 \2 \3 \4/'
}
read -r px py pw ph <<<"$(rect 1010)" # the plane
read -r sx sy sw sh <<<"$(rect 1031)" # the swatch
read -r bx by bw bh <<<"$(rect 1042)" # Eyedropper
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# start: runs Tintara, presses Eyedropper and waits for the magnifier.
start() {
  "$app" --scale 1 >"$out/tintara.log" 2>&1 &
  app_pid=$!
  win=$(xdotool search --sync --onlyvisible --name '^Tintara$' | head -1)
  [ -n "$win" ] || fail "no window named Tintara"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # A captioned dialog's client area starts 3 pixels right of and 22 below
  # its window's corner.
  ox=$((X + 3)) oy=$((Y + 22))
  sleep 0.3
  xdotool mousemove $((ox + bx + bw / 2)) $((oy + by + bh / 2)) click 1
  mag=""
  for _ in $(seq 50); do
    mag=$(xdotool search --onlyvisible --name '^Magnifier$' 2>/dev/null | head -1) || true
    [ -n "$mag" ] && break
    sleep 0.1
  done
  [ -n "$mag" ] || fail "no magnifier after a click on Eyedropper"
}
# swatch FILE: the swatch's colour in a screenshot of the screen.
swatch() { import -window root "$1"; pixel "$1" $((ox + sx + sw / 2)) $((oy + sy + sh / 2)); }
stop() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# Pick: over the plane first (a screenshot), then on the desktop.
start
xdotool mousemove $((ox + px + pw / 2)) $((oy + py + ph / 2))
sleep 0.4
import -window root "$out/magnifier-plane.png"
xdotool mousemove 40 40
sleep 0.4
import -window root "$out/magnifier-desktop.png"
[ "$(pixel "$out/magnifier-desktop.png" 40 40)" = "3366CC" ] || fail "the desktop is not #3366CC"
xdotool click 1
got=""
for _ in $(seq 30); do
  got=$(swatch "$out/picked.png")
  [ "$got" = "3366CC" ] && break
  sleep 0.1
done
[ "$got" = "3366CC" ] || fail "the swatch shows $got after a pick on the #3366CC desktop"
[ -z "$(xdotool search --onlyvisible --name '^Magnifier$' 2>/dev/null)" ] ||
  fail "the magnifier is still shown after the pick"
echo "xvfb-pick-test: a click on the desktop picked #$got"
stop

# Cancel: Escape leaves the colour as it was.
start
before=$(swatch "$out/before-cancel.png")
xdotool mousemove 40 40
sleep 0.3
xdotool key Escape
for _ in $(seq 30); do
  [ -z "$(xdotool search --onlyvisible --name '^Magnifier$' 2>/dev/null)" ] && break
  sleep 0.1
done
[ -z "$(xdotool search --onlyvisible --name '^Magnifier$' 2>/dev/null)" ] ||
  fail "the magnifier is still shown after Escape"
sleep 0.3
got=$(swatch "$out/cancelled.png")
[ "$got" = "$before" ] || fail "the swatch changed from $before to $got after Escape"
echo "xvfb-pick-test: Escape cancelled, the swatch still shows #$got"
stop
echo "xvfb-pick-test: passed"
