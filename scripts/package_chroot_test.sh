#!/bin/sh
# Runs inside mmdebstrap's customize hook: $1 is the fresh bookworm root, $2 the .deb, $3 a source
# tree holding debian/tests, $4 the folder for autopkgtest's results. autopkgtest installs the
# package and runs its tests there as an ordinary user; then the package is purged and none of its
# files may be left.
set -eu
root=$1
deb=$2
source=$3
results=$4
fail() { echo "package test: $*" >&2; exit 1; }

chroot "$root" useradd --create-home --shell /bin/sh player
rm -rf "$results"
autopkgtest --user=player --output-dir "$results" "$deb" "$source" -- chroot "$root" \
  >"$results.log" 2>&1 || { cat "$results.log"; fail "autopkgtest failed"; }
grep -e '^stage1-win' -e '^installed-files' "$results.log"
chroot "$root" dpkg -L skyblade >"$root/tmp/skyblade.files"

chroot "$root" apt-get purge -y -q skyblade >/dev/null
left=0
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  if [ -d "$root$path" ] && [ ! -L "$root$path" ]; then
    # A folder may stay only while another package owns it (/usr/share/icons/hicolor/...).
    chroot "$root" dpkg -S "$path" >/dev/null 2>&1 && continue
  elif [ ! -e "$root$path" ] && [ ! -L "$root$path" ]; then
    continue
  fi
  echo "package test: left behind: $path" >&2
  left=1
done <"$root/tmp/skyblade.files"
# Nothing named after the game outside the player's home (dpkg's own records included).
stray=$(cd "$root" && find . -xdev -path ./home -prune -o -path ./tmp -prune -o -path ./proc -prune \
  -o -iname '*skyblade*' -print)
[ -z "$stray" ] || { echo "package test: left behind: $stray" >&2; left=1; }
[ "$left" = 0 ] || fail "removing the package left files behind"
echo "package test: purge left no file of the package"
