# Sourced by an Xvfb test: starts Xvfb on a free display (SIZE, default
# 1024x768x24) with its log in $out/xvfb.log, exports DISPLAY, sets
# xvfb_pid, and waits until the server answers. -noreset keeps what a
# client set on the root window (xsetroot) after that client exits. The
# caller stops it (kill "$xvfb_pid") and defines fail.
xvfb_start() {
  local size=${1:-1024x768x24} n=120
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  export DISPLAY=:$n
  Xvfb "$DISPLAY" -screen 0 "$size" -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
}
