#!/usr/bin/env bash
# A text field in a real window under Xvfb (BUILD/tests/platform/edit_window):
# text copied from the field is what `xclip -selection clipboard -o` prints;
# text put on the clipboard with xclip is what a paste inserts; and with the
# French (AZERTY) keyboard layout every character typed with `xdotool type`
# arrives exactly once. Then Tintara itself (BUILD/apps/tintara/tintara):
# Ctrl+C in its main dialog puts the colour's code on the clipboard, and a
# code set with xclip, pasted with Ctrl+V, shows in the swatch. Xvfb is
# stopped on every path; logs and screenshots are left in
# BUILD/xvfb-edit-test/.
#   scripts/xvfb-edit-test.sh [BUILD_DIR]        (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
app=$build/tests/platform/edit_window
out=$build/xvfb-edit-test
mkdir -p "$out"
for tool in Xvfb xdotool xclip setxkbmap import; do
  command -v $tool >/dev/null || { echo "xvfb-edit-test: $tool is missing"; exit 1; }
done
tintara=$build/apps/tintara/tintara
for file in "$app" "$tintara"; do
  [ -x "$file" ] || { echo "xvfb-edit-test: $file is missing"; exit 1; }
done

xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
  echo "xvfb-edit-test: FAILED: $*"
  import -display "$DISPLAY" -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}

n=120
while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 800x600x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

# run TEXT KEYS...: starts the window with TEXT selected in the field, runs
# each step (a shell command), closes the dialog with Enter and prints the
# field's final text.
run() {
  local text=$1
  shift
  "$app" "$text" >"$out/app.log" 2>&1 &
  app_pid=$!
  local win
  win=$(xdotool search --sync --onlyvisible --name '^Edit Check$' | head -1)
  [ -n "$win" ] || fail "no window named Edit Check"
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  sleep 0.3
  local step
  for step in "$@"; do
    eval "$step"
    sleep 0.3
  done
  xdotool key Return
  for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "the window did not close on Enter"
  wait "$app_pid" || fail "edit_window exited with status $?"
  app_pid=""
  sed -n 's/^text: //p' "$out/app.log"
}

# Copy: the field's selected text reaches the desktop's clipboard.
run "copied from Tintara" "xdotool key ctrl+c" "xclip -selection clipboard -o >'$out/copied.txt'" >/dev/null
got=$(cat "$out/copied.txt")
[ "$got" = "copied from Tintara" ] || fail "xclip prints '$got' after Ctrl+C"
echo "xvfb-edit-test: Ctrl+C put '$got' on the clipboard"

# Paste: text another program put on the clipboard goes into the field.
printf 'pasted by xclip' | xclip -selection clipboard 2>/dev/null
got=$(run "start " "xdotool key End" "xdotool key ctrl+v")
[ "$got" = "start pasted by xclip" ] || fail "the field holds '$got' after Ctrl+V"
echo "xvfb-edit-test: Ctrl+V inserted the clipboard: '$got'"

# Typing on the French layout: shifted digits, accented letters, AltGr.
typed='aZ1!é2@'
setxkbmap fr
got=$(run "" "xdotool type --delay 50 '$typed'")
setxkbmap us
[ "$got" = "$typed" ] || fail "typed '$typed' on the French layout, the field holds '$got'"
echo "xvfb-edit-test: typed '$typed' on the French layout, the field holds '$got'"

# Tintara's main dialog: Ctrl+C copies the code, Ctrl+V pastes a colour.
layout=$(printf 'dump Tintara\nquit\n' | "$tintara" --headless)
read -r sx sy sw sh <<<"$(grep -F '"id": 1031,' <<<"$layout" | head -1 |
  sed -E 's/.*"rect": \[(-?[0-9]+), (-?[0-9]+), ([0-9]+), ([0-9]+)\].*/\1 \2 \3 \4/')"
[ -n "$sh" ] || fail "no swatch in the off-screen dump"
"$tintara" --scale 1 >"$out/tintara.log" 2>&1 &
app_pid=$!
# A search fails outright when a window goes away while it looks (X
# BadWindow): searched again until the window shows.
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Tintara$' 2>/dev/null | head -1) || true
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "no window named Tintara"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
sleep 0.3
printf 'nothing' | xclip -selection clipboard 2>/dev/null
xdotool key ctrl+c
sleep 0.3
got=$(xclip -selection clipboard -o 2>/dev/null || true)
[ "$got" = "#000000" ] || fail "xclip prints '$got' after Ctrl+C in Tintara"
echo "xvfb-edit-test: Ctrl+C in Tintara put '$got' on the clipboard"
printf '#123456' | xclip -selection clipboard 2>/dev/null
xdotool key ctrl+v
eval "$(xdotool getwindowgeometry --shell "$win")"
# The client area starts 3 pixels (frame) right of and 22 (frame and
# caption) below the window's corner.
got=""
for _ in $(seq 50); do
  import -window root "$out/pasted.png"
  got=$(convert "$out/pasted.png" -format "%[hex:p{$((X + 3 + sx + sw / 2)),$((Y + 22 + sy + sh / 2))}]" info: | cut -c1-6)
  [ "$got" = "123456" ] && break
  sleep 0.2
done
[ "$got" = "123456" ] || fail "the swatch shows $got after pasting #123456"
echo "xvfb-edit-test: Ctrl+V of '#123456' in Tintara: the swatch shows $got"
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
echo "xvfb-edit-test: passed"
