#!/usr/bin/env bash
# Configures SOURCE_DIR in BUILD_DIR as on a machine without SDL2, builds the
# program and checks it: the configure names the missing package, the
# program runs a script off-screen, and without --headless it says that it
# has no real windows and exits with status 1.
#   without_sdl_check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
mkdir -p "$build"
log=$build/configure.log
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON >"$log" 2>&1 || { cat "$log"; exit 1; }
grep -q "libsdl2-dev" "$log" || { echo "configure did not name libsdl2-dev:"; cat "$log"; exit 1; }
cmake --build "$build" -j2 --target tintara >"$build/build.log" 2>&1 ||
  { tail -40 "$build/build.log"; exit 1; }
exe=$build/apps/tintara/tintara

out=$(printf 'dump Tintara\nquit\n' | "$exe" --headless 2>&1) ||
  { echo "--headless failed: $out"; exit 1; }
grep -q '"top": "Tintara"' <<<"$out" || { echo "no dialog off-screen: $out"; exit 1; }

set +e
err=$(DISPLAY=:0 "$exe" 2>&1 </dev/null)
status=$?
set -e
[ "$status" -eq 1 ] || { echo "status $status without --headless: $err"; exit 1; }
grep -q "without real windows" <<<"$err" || { echo "unclear message: $err"; exit 1; }
grep -q -- "--headless" <<<"$err" || { echo "message does not name --headless: $err"; exit 1; }
echo "built without SDL2: $err"
