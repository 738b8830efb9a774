#!/usr/bin/env bash
# Makes the Debian package of the build in BUILD_DIR with CPack into WORK,
# unpacks it into a throw-away root with dpkg -x and checks it: its fields
# and dependencies, the files it holds, lintian (no errors), and the packaged
# program running the tour off-screen.
#   package_check.sh SOURCE_DIR BUILD_DIR WORK
set -euo pipefail
src=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
(cd "$build" && cpack --config CPackConfig.cmake -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/tintara_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -s "${debs[0]}" ] || { echo "no package made"; cat "$work/cpack.log"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tintara ] || { echo "Package: $(field Package)"; exit 1; }
depends=$(field Depends)
for want in libc6 libstdc++6 libpng16 libfreetype6 libfontconfig1 "fonts-liberation2 | fonts-dejavu-core"; do
  grep -qF "$want" <<<"$depends" || { echo "Depends lacks $want: $depends"; exit 1; }
done
if grep -q "TINTARA_REAL_WINDOWS=1" "$build/apps/tintara/CMakeFiles/tintara.dir/flags.make" 2>/dev/null; then
  grep -qF libsdl2 <<<"$depends" || { echo "Depends lacks libsdl2: $depends"; exit 1; }
fi

root=$work/root
dpkg -x "$deb" "$root"
for f in usr/bin/tintara \
         usr/share/applications/io.github.tintara.Tintara.desktop \
         usr/share/metainfo/io.github.tintara.Tintara.metainfo.xml \
         usr/share/man/man1/tintara.1.gz \
         usr/share/icons/hicolor/32x32/apps/tintara.png \
         usr/share/icons/hicolor/128x128/apps/tintara.png \
         usr/share/doc/tintara/copyright \
         usr/share/doc/tintara/changelog.gz; do
  [ -s "$root/$f" ] || { echo "not in the package: /$f"; exit 1; }
done
[ -x "$root/usr/bin/tintara" ] || { echo "not executable: /usr/bin/tintara"; exit 1; }
# The same files as `cmake --install` puts under a prefix (the man page
# compressed).
cmake --install "$build" --prefix "$work/installed" >/dev/null
diff <(cd "$work/installed" && find . -type f | sed 's|^\(./share/man/.*\)$|\1.gz|' | sort) \
     <(cd "$root/usr" && find . -type f | sort) ||
  { echo "the package differs from cmake --install"; exit 1; }
zcat "$root/usr/share/man/man1/tintara.1.gz" | cmp -s - "$work/installed/share/man/man1/tintara.1" ||
  { echo "the packaged man page differs"; exit 1; }

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  if grep -q '^E: ' "$work/lintian.log"; then
    echo "lintian reports errors"; exit 1
  fi
else
  echo "lintian is not installed: not run (apt-get install lintian)"
fi

# The packaged program runs the tour off-screen and writes its screenshots.
mkdir -p "$work/tour"
(cd "$work/tour" && "$root/usr/bin/tintara" --headless "$src/examples/tour.script" \
  >"$work/tour.log" 2>&1) || { echo "the packaged program failed:"; cat "$work/tour.log"; exit 1; }
shots=$(find "$work/tour" -name 'tour-*.png' | wc -l)
[ "$shots" -gt 0 ] || { echo "the tour wrote no screenshots"; exit 1; }
echo "the packaged program ran the tour: $shots screenshots"
