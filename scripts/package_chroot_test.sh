#!/bin/sh
# Runs inside mmdebstrap's customize hook: $1 is the fresh bookworm root, $2 the .deb.
# Installs the package with apt, plays as an ordinary user, then purges the package and checks
# that none of its files is left.
set -eu
root=$1
deb=$2
fail() { echo "package test: $*" >&2; exit 1; }

cp "$deb" "$root/tmp/skyblade.deb"
chroot "$root" apt-get install -y -q --no-install-recommends /tmp/skyblade.deb >/dev/null
rm "$root/tmp/skyblade.deb"
chroot "$root" dpkg -L skyblade >"$root/tmp/skyblade.files"

chroot "$root" useradd --create-home --shell /bin/sh player
# A login shell: the ordinary user's PATH (with /usr/games), HOME and no XDG_DATA_HOME.
chroot "$root" runuser -l player -c \
  'skyblade --headless --scene Stage1 --autoplay --frames 3000 --dump-state' \
  >"$root/tmp/state.json" 2>"$root/tmp/stderr.txt" ||
  fail "the game failed: $(cat "$root/tmp/stderr.txt")"
state=$(cat "$root/tmp/state.json")
best=$(printf '%s\n' "$state" | grep -o '"bestStage":[0-9]*' | cut -d: -f2)
[ "${best:-0}" -ge 2 ] || fail "Stage1 was not won: $state"
echo "package test: Stage1 won as player (bestStage $best)"
profile=$root/home/player/.local/share/skyblade
[ -s "$profile/prefs.sqlite3" ] || fail "no profile in ~player/.local/share/skyblade"
owner=$(chroot "$root" stat -c %U /home/player/.local/share/skyblade/prefs.sqlite3)
[ "$owner" = player ] || fail "the profile belongs to $owner"
echo "package test: profile in ~player/.local/share/skyblade: $(ls "$profile" | tr '\n' ' ')"

# The libraries the game opens itself (sound, texts, pictures) came with the package's Depends:
# a screenshot draws texts and writes a PNG, a window with SDL's dummy drivers opens the sound.
chroot "$root" runuser -l player -c 'skyblade --screenshot /tmp/shot.png' \
  >/dev/null 2>"$root/tmp/stderr.txt" || fail "the screenshot failed: $(cat "$root/tmp/stderr.txt")"
head -c 8 "$root/tmp/shot.png" | od -An -c | grep -q 'P   N   G' || fail "the screenshot is no PNG"
chroot "$root" runuser -l player -c \
  'SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy skyblade --frames 30' \
  >/dev/null 2>>"$root/tmp/stderr.txt" || fail "the windowed game failed: $(cat "$root/tmp/stderr.txt")"
! grep -e 'no sound' -e 'no texts' -e 'cannot' "$root/tmp/stderr.txt" ||
  fail "a library the game opens itself is missing"
echo "package test: sound, texts and screenshots work as player"
rm -f "$root/tmp/shot.png"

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
