#!/usr/bin/env bash
# Records a set of sessions with one build of the game and checks them with others: each replay
# must verify (--verify-replay) in every build and reach a byte-identical final state (--replay
# with --dump-state). A build is given as the command that runs it, for example
# "qemu-aarch64-static /path/to/arm64/skyblade" or "node build/web/skyblade_node.js" (the browser
# build's compiler and C library, scripts/web.sh node). Usage:
#   scripts/replay_crosscheck.sh [--world-warns] RECORDING-BUILD CHECKING-BUILD...
# The state includes the world digest (every object's transform and speed, bit for bit); with
# --world-warns a difference there alone is reported loudly but does not fail the check (arm64:
# Debian's Box2D there is built with fused multiply-adds, which the game cannot turn off).
set -euo pipefail
cd "$(dirname "$0")/.."
world_warns=0
if [[ ${1:-} == --world-warns ]]; then
  world_warns=1
  shift
fi
(($# >= 2)) || { sed -n '2,10p' "$0" >&2; exit 2; }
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
  "--scene Stage36 --autoplay-skill casual --seed 22 --ads-mode never-ready"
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
without_world() { sed 's/"world":{[^}]*}//' <<<"$1"; }
failed=0
world_parted=0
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
    want=$(cat "$work/$i.want")
    parted=0  # 1: the counters or the verdict; 2: the world alone
    if [[ "$verdict" != *'"verified":true'* || "$(without_world "$got")" != "$(without_world "$want")" ]]; then
      parted=1
    elif [[ "$got" != "$want" ]]; then
      parted=$((world_warns ? 2 : 1))
    fi
    if ((parted == 1)); then
      echo "DIFFERS: ${cases[$i]} in $build"
      echo "  verdict: $verdict"
      failed=1
    elif ((parted == 2)); then
      echo "WORLD DIFFERS (counters and verdict the same): ${cases[$i]} in $build"
      world_parted=$((world_parted + 1))
    else
      echo "same: ${cases[$i]} in $build ($(grep -o '"played":{[^}]*}' <<<"$verdict"))"
    fi
  done
done
((world_parted == 0)) ||
  echo "replay_crosscheck: WARNING: $world_parted replays end with objects elsewhere in a checking build" >&2
exit $failed
