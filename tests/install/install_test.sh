#!/usr/bin/env bash
# Installs the game the way a user gets it and runs it from there, far from
# the build and source trees:
#   install_test.sh prefix BUILD_DIR   cmake --install into a scratch prefix,
#                                      which is then moved elsewhere
#   install_test.sh deb BUILD_DIR      cpack -G DEB, unpacked with dpkg -x
# Then: the expected files are there (desktop entry and metainfo valid, the
# icon at every size), --version, --validate-data and a short headless demo
# work from the installed binary, and without its data folder the binary
# fails with one line instead of reading the checkout.
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
scratch=$(mktemp -d -t vs-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install test ($mode): $*" >&2; exit 1; }

case $mode in
  prefix)
    cmake --install "$build" --prefix "$scratch/first" >/dev/null
    mv "$scratch/first" "$scratch/moved"   # a relocated prefix still finds its data
    root=$scratch/moved
    ;;
  deb)
    (cd "$scratch" && cpack -G DEB -B "$scratch/pkg" --config "$build/CPackConfig.cmake" >/dev/null) ||
      fail "cpack failed"
    deb=$(ls "$scratch"/pkg/veltrane-strike_*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || fail "no .deb was made"
    dpkg-deb --field "$deb" Package | grep -qx veltrane-strike || fail "the package is not named veltrane-strike"
    dpkg-deb --field "$deb" Depends | grep -q fonts-noto-core || fail "the package does not depend on its fonts"
    dpkg-deb --field "$deb" Depends | grep -q libsdl2-2.0-0 || fail "the package does not depend on SDL2"
    dpkg -x "$deb" "$scratch/root"
    root=$scratch/root/usr
    ;;
  *) fail "mode is prefix or deb" ;;
esac

for f in bin/strike share/veltrane-strike/data/Data.json share/veltrane-strike/data/maps/map_0.json \
         share/applications/veltrane-strike.desktop share/metainfo/veltrane-strike.metainfo.xml \
         share/veltrane-strike/screenshots/hud_1280x720.png share/doc/veltrane-strike/playing.md; do
  [ -e "$root/$f" ] || fail "missing $f"
done
for size in 16 32 48 64 128 256 512; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/veltrane-strike.png
  [ -s "$png" ] || fail "missing the ${size}px icon"
  # The PNG header's width and height (big-endian, bytes 16 to 23).
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%d %d", $3 * 256 + $4, $7 * 256 + $8 }')
  [ "$dims" = "$size $size" ] || fail "the ${size}px icon is $dims"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/veltrane-strike.desktop" || fail "invalid desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  # Software centres want web links for the screenshots; a build without
  # VS_SCREENSHOT_BASE_URL links the installed copies, so check the rest of
  # the file with the links a published build would have.
  sed -E 's#<image>file://[^<]*/screenshots/#<image>https://example.org/docs/images/#' \
    "$root/share/metainfo/veltrane-strike.metainfo.xml" >"$scratch/veltrane-strike.metainfo.xml"
  # The id is the package's name, not a reverse domain (the project has no
  # domain): that one warning is expected, any other error or warning fails.
  appstreamcli validate --no-net "$scratch/veltrane-strike.metainfo.xml" >"$scratch/as.txt" 2>&1 || true
  if grep -E '^(E|W):' "$scratch/as.txt" | grep -qv 'cid-desktopapp-is-not-rdns'; then
    cat "$scratch/as.txt" >&2
    fail "invalid metainfo"
  fi
fi
grep -q "<image>.*/hud_1280x720.png</image>" "$root/share/metainfo/veltrane-strike.metainfo.xml" ||
  fail "the metainfo shows no screenshot"

# Run it from the installed place with a fresh user folder and no hint where
# the data is.
unset VS_DATA_DIR
export XDG_DATA_HOME=$scratch/user HOME=$scratch/home
strike=$root/bin/strike
cd "$scratch"
"$strike" --version | grep -Eq '^strike [0-9.]+ \(commit [^)]+\)$' || fail "--version"
"$strike" --validate-data >"$scratch/validate.txt" 2>&1 || { cat "$scratch/validate.txt" >&2; fail "--validate-data"; }
"$strike" --demo --runs 1 --seconds 8 --dt 0.05 --seed 1 >"$scratch/demo.txt" 2>"$scratch/demo.err" ||
  { cat "$scratch/demo.txt" "$scratch/demo.err" >&2; fail "the demo failed"; }
grep -q '^Level 1: ' "$scratch/demo.txt" || { cat "$scratch/demo.txt" >&2; fail "the demo played no level"; }
[ -s "$scratch/user/veltrane-strike/strike.log" ] || fail "no log file in the user data folder"
# The battle maps' meshes come with the game: the first battle of a new player
# reads its mesh from there and stores none of its own.
[ "$(ls "$root"/share/veltrane-strike/data/navmesh/navmesh-*.bin | wc -l)" -eq 6 ] ||
  fail "the packaged navigation meshes are not six"
if ls "$scratch"/user/veltrane-strike/navmesh/*.bin >/dev/null 2>&1; then
  fail "the first battle built its navigation mesh instead of reading the packaged one"
fi

# Installed with --prefix ~/.local, <prefix>/share/veltrane-strike is also the
# user data folder: the player's files there must not be the packaged ones.
sum=$(md5sum <"$root/share/veltrane-strike/data/Reward.json")
XDG_DATA_HOME=$root/share "$strike" --headless --frames 30 >/dev/null 2>&1 || fail "a start in the shared folder failed"
[ -s "$root/share/veltrane-strike/Reward.json" ] || fail "no player's Reward.json in the user data folder"
[ "$(md5sum <"$root/share/veltrane-strike/data/Reward.json")" = "$sum" ] || fail "the start wrote over the packaged data"

# Without its data the binary says so; the checkout it was built from is no fallback.
rm -rf "$root/share/veltrane-strike/data"
if "$strike" --validate-data >"$scratch/nodata.txt" 2>&1; then fail "ran without its data"; fi
[ "$(wc -l <"$scratch/nodata.txt")" -eq 1 ] || { cat "$scratch/nodata.txt" >&2; fail "more than one line without data"; }
grep -q "no game data found" "$scratch/nodata.txt" || fail "unclear message without data"
echo "install test ($mode): ok"
