#!/usr/bin/env bash
# Records a set of sessions with one build of the game and checks them with others: each replay
# must verify (--verify-replay) in every build and reach a byte-identical final state (--replay
# with --dump-state). A build is given as the command that runs it, for example
# "qemu-aarch64-static /path/to/arm64/skyblade" or "node build/web/skyblade_node.js" (the browser
# build's compiler and C library, scripts/web.sh node). Usage:
#   scripts/replay_crosscheck.sh RECORDING-BUILD CHECKING-BUILD...
set -euo pipefail
cd "$(dirname "$0")/.."
(($# >= 2)) || { sed -n '2,7p' "$0" >&2; exit 2; }
recorder=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
assets=$PWD/assets

# Several stages, won and lost, generated ones, bosses, dailies, continues taken through the video.
cases=(
  "--scene Stage1 --autoplay-skill perfect --seed 1"
  "--scene Stage3 --autoplay-skill perfect --seed 14"
  "--scene Stage7 --autoplay-skill skilled --seed 2"
  "--scene Stage10 --autoplay-skill skilled --seed 15"
  "--scene Stage20 --autoplay-skill casual --seed 16"
  "--scene Stage23 --autoplay-skill casual --seed 3"
  "--scene Stage31 --autoplay-skill skilled --seed 17"
  "--scene Stage40 --autoplay-skill casual --seed 5 --ads-mode never-ready"
  "--scene Stage41 --autoplay-skill perfect --seed 4"
  "--scene Stage45 --autoplay-skill casual --autoplay-continue --seed 18"
  "--scene Stage77 --autoplay-skill skilled --seed 6"
  "--scene Stage100 --autoplay-skill skilled --seed 19"
  "--scene Stage150 --autoplay-skill perfect --seed 7"
  "--daily 2027-01-02 --autoplay-skill skilled --seed 8"
  "--daily 2027-03-01 --autoplay-skill perfect --seed 20"
  "--daily 2027-06-15 --autoplay-skill casual --seed 9"
  "--scene Stage12 --autoplay-skill casual --autoplay-continue --seed 4"
  "--daily 2027-06-15 --autoplay-skill casual --autoplay-continue --seed 13"
  "--scene Stage28 --autoplay-skill casual --autoplay-continue --seed 21"
  "--autoplay --keep-playing --seed 10 --frames 6000"
)
state() {  # the dumped state without the wall clock's daily-reset moment
  tail -n 1 | sed 's/"oldDateTime":"[^"]*",//'
}
failed=0
for i in "${!cases[@]}"; do
  replay=$work/$i.replay
  # shellcheck disable=SC2086
  $recorder --headless --quiet --assets "$assets" --data-dir "$(mktemp -d -p "$work")" \
    --until-outcome --frames 12000 ${cases[$i]} --record "$replay" >/dev/null
  $recorder --headless --quiet --assets "$assets" --data-dir "$(mktemp -d -p "$work")" \
    --replay "$replay" --dump-state | state >"$work/$i.want"
  for build in "$@"; do
    verdict=$($build --quiet --assets "$assets" --verify-replay "$replay" || true)
    got=$($build --headless --quiet --assets "$assets" --data-dir "$(mktemp -d -p "$work")" \
      --replay "$replay" --dump-state | state)
    if [[ "$verdict" != *'"verified":true'* || "$got" != "$(cat "$work/$i.want")" ]]; then
      echo "DIFFERS: ${cases[$i]} in $build"
      echo "  verdict: $verdict"
      failed=1
    else
      echo "same: ${cases[$i]} in $build ($(grep -o '"played":{[^}]*}' <<<"$verdict"))"
    fi
  done
done
exit $failed
