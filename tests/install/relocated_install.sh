#!/usr/bin/env bash
# Installs the build into a scratch prefix, moves the prefix, and checks that the moved game still
# finds its data, that a missing data folder is reported with every folder tried, and that the
# desktop files, icons and man page are where desktops and man look for them.
#   relocated_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "relocated_install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/first" >/dev/null
mv "$tmp/first" "$tmp/moved"
prefix=$tmp/moved
game=$prefix/games/skyblade
[[ -x $game ]] || fail "no executable at $game"

# The moved game plays a stage from its own data.
out=$("$game" --headless --scene Stage1 --autoplay --frames 3000 --dump-state --quiet \
  --data-dir "$tmp/data")
best=$(grep -o '"bestStage":[0-9]*' <<<"$out" | cut -d: -f2)
[[ ${best:-0} -ge 2 ]] || fail "the moved game did not win Stage1: $out"

# Desktop entry, metainfo, icons and man page.
app=org.skyblade.Skyblade
[[ -f $prefix/share/applications/$app.desktop ]] || fail "no desktop entry"
[[ -f $prefix/share/metainfo/$app.metainfo.xml ]] || fail "no metainfo"
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png
  [[ -f $icon ]] || fail "no ${size}px icon"
  # PNG signature, then the IHDR width and height as big-endian words.
  read -r -a b < <(od -An -tu1 -N24 -w24 "$icon")
  [[ "${b[*]:0:8}" == "137 80 78 71 13 10 26 10" ]] || fail "$icon is not a PNG"
  w=$(( (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19] ))
  h=$(( (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23] ))
  [[ $w == "$size" && $h == "$size" ]] || fail "$icon is ${w}x$h, not ${size}x$size"
done
if command -v help2man >/dev/null; then
  grep -qF -- '\-\-assets' "$prefix/share/man/man6/skyblade.6" || fail "man page lacks the options"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry invalid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app.metainfo.xml" >"$tmp/as.log" 2>&1 ||
    { cat "$tmp/as.log"; fail "metainfo invalid"; }
fi

# Without its data the game says where it looked, and stops.
rm -r "$prefix/share/games/skyblade"
set +e
"$game" --headless --frames 1 --data-dir "$tmp/data" 2>"$tmp/err"
rc=$?
set -e
[[ $rc == 2 ]] || fail "missing data gave exit code $rc, not 2"
for tried in "$prefix/share/games/skyblade" "$prefix/games/assets"; do
  grep -qF "$tried" "$tmp/err" || fail "the error does not name $tried: $(cat "$tmp/err")"
done
# --assets still overrides.
"$game" --headless --frames 1 --quiet --data-dir "$tmp/data" --assets "$source/assets" >/dev/null ||
  fail "--assets did not override"
echo "relocated_install: passed"
