#!/usr/bin/env bash
# Installs the build in BUILD_DIR into PREFIX (emptied first) and checks the
# files: the program, the desktop entry (desktop-file-validate), the icons
# (PNGs of the right size), the metainfo (appstreamcli validate --no-net) and
# the man page. Exits with 77 (skipped) when a validator is missing.
#   install_check.sh BUILD_DIR PREFIX
set -euo pipefail
build=$1 prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/io.github.tintara.Tintara.desktop
metainfo=$prefix/share/metainfo/io.github.tintara.Tintara.metainfo.xml
man=$prefix/share/man/man1/tintara.1
for f in "$prefix/bin/tintara" "$desktop" "$metainfo" "$man"; do
  [ -s "$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -x "$prefix/bin/tintara" ] || { echo "not executable: $prefix/bin/tintara"; exit 1; }

# A PNG: the signature, then width and height as big-endian words at 16 and 20.
for side in 32 128; do
  png=$prefix/share/icons/hicolor/${side}x${side}/apps/tintara.png
  [ -s "$png" ] || { echo "not installed: $png"; exit 1; }
  head=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  w=$((16#${head:32:8})) h=$((16#${head:40:8}))
  if [ "${head:0:16}" != 89504e470d0a1a0a ] || [ "$w" -ne "$side" ] || [ "$h" -ne "$side" ]; then
    echo "$png: not a $side x $side PNG ($w x $h)"; exit 1
  fi
done

if ! command -v desktop-file-validate >/dev/null || ! command -v appstreamcli >/dev/null; then
  echo "skipped: desktop-file-validate or appstreamcli is missing (apt-get install desktop-file-utils appstream)"
  exit 77
fi
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man page: $warnings"; exit 1; }
fi
echo "installed files are valid"
