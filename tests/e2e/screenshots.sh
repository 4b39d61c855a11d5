#!/usr/bin/env bash
# Regenerates the README screenshots in docs/screenshots/ from the real game.
#   usage: tests/e2e/screenshots.sh path/to/skyblade [output dir, default docs/screenshots]
# Menu, shop and gallery are grabbed from a real window under Xvfb (the shop is opened with real
# pointer events); the stage shots come from the headless offscreen renderer with autoplay and a
# fixed seed, so they are the same picture every time.
set -euo pipefail

bin=${1:?usage: screenshots.sh path/to/skyblade [out dir]}
here=$(cd "$(dirname "$0")" && pwd)
out=${2:-$here/../../docs/screenshots}
[[ -x "$bin" ]] || { echo "screenshots: $bin is not an executable" >&2; exit 1; }
for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "screenshots: needs $tool (scripts/setup.sh --e2e)" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)

readonly seed=1
# At 540x960 with autoplay: seed 1 has just killed two bats at frame 178 (lit up, the view
# shaking, their score texts rising) and has won Stage1 by 1450 (STAGE CLEAR and its payout);
# seed 2 is in rage at 716 (backdrop and flames over the knife counter). The casual player of
# seed 1 runs out of knives in Stage12 by 2460 (the labelled coin-loss panel). The last stage,
# won, completes the run; its frame is found by playing it to the outcome first.
readonly stage_frame=178 rage_frame=716 rage_seed=2 win_frame=1450
readonly failure_frame=2460 failure_stage=Stage12
# The same casual player is under the continue offer at 900 (the field dimmed behind it).
readonly continue_frame=900

work=$(mktemp -d "${TMPDIR:-/tmp}/skyblade-shots.XXXXXX")
xvfb_pid="" game_pid=""
cleanup() {
  if [[ -n $game_pid ]] && kill -0 "$game_pid" 2>/dev/null; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A screen large enough that neither the portrait nor the landscape window gets shrunk.
# shellcheck source=tests/e2e/xvfb.sh
source "$here/xvfb.sh"
start_xvfb 1280x1280x24 "$work/xvfb.log" || { echo "screenshots: could not start Xvfb" >&2; exit 1; }

wid="" area_x=0 area_y=0 area_w=0 area_h=0
# launch W H [game options...]: starts the game windowed on a fresh profile and waits for its window.
launch() {
  local w=$1 h=$2
  shift 2
  rm -rf "$work/data"
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bin" --width "$w" --height "$h" --seed "$seed" \
    --data-dir "$work/data" --quiet "$@" >>"$work/game.log" 2>&1 &
  game_pid=$!
  wid=$(timeout 15 xdotool search --sync --name '^Skyblade$' 2>/dev/null | head -n 1) || true
  [[ -n $wid ]] || { echo "screenshots: no game window" >&2; exit 1; }
  # shellcheck disable=SC2034  # SCREEN comes with the others from getwindowgeometry --shell
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # Window-relative game area (9:16, letterboxed); taps use screen positions.
  read -r area_x area_y area_w area_h < <(python3 -c '
import sys
w, h, x, y = map(int, sys.argv[1:])
gw, gh = w, h
if w > h * 9 / 16: gw = round(h * 9 / 16)
else: gh = round(w * 16 / 9)
print(x + (w - gw) // 2, y + (h - gh) // 2, gw, gh)
' "$WIDTH" "$HEIGHT" "$X" "$Y")
}
quit_game() {
  kill -TERM "$game_pid"
  wait "$game_pid" || true
  game_pid=""
}
# Screen position of a point of the 1080x1920 reference canvas, y measured from the bottom.
sx() { echo $((area_x + $1 * area_w / 1080)); }
sy() { echo $((area_y + (1920 - $1) * area_h / 1920)); }
grab() { import -window "$wid" "$out/$1.png"; echo "screenshots: $out/$1.png"; }

# Menu, then the shop: drag the weapon carousel (assets/scenes/FirstScene.json: Weapons spans
# canvas y 420..1280) over more than half a panel to the left, so it snaps to weapon 1 however
# slow the drag was, and tap the price tag of that locked weapon (WeaponN buttons at y 540).
launch 540 960
sleep 2.5
grab menu
drag=(mousemove "$(sx 940)" "$(sy 1100)" mousedown 1)
for x in 840 740 640 540 440 340 240 140; do drag+=(sleep 0.02 mousemove "$(sx "$x")" "$(sy 1100)"); done
xdotool "${drag[@]}" sleep 0.05 mouseup 1
sleep 1.2
xdotool mousemove "$(sx 540)" "$(sy 540)" click 1
sleep 1.2
grab shop
quit_game

launch 540 960 --scene Gallery
sleep 2
grab gallery_portrait
quit_game

launch 960 540 --scene Gallery
sleep 2
grab gallery_landscape
quit_game

# Stage shots: offscreen, deterministic.
# headless FRAMES NAME [game options...]: Stage1 with the perfect autoplayer unless told otherwise.
headless() {
  local frames=$1 name=$2
  shift 2
  rm -rf "$work/data"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --quiet --scene Stage1 --autoplay \
    --seed "$seed" --data-dir "$work/data" --width 540 --height 960 --frames "$frames" \
    --screenshot "$out/$name.png" --dump-state "$@" >"$work/$name.json"
  echo "screenshots: $out/$name.png"
}
# check NAME PYTHON-CONDITION MESSAGE: the state dumped with a shot must show what it is for.
check() {
  python3 -c '
import json, sys
state = json.loads(open(sys.argv[1]).read().strip().splitlines()[-1])
if not eval(sys.argv[2], {}, {"s": state}):
    sys.exit("screenshots: " + sys.argv[3] + ": pick another frame for this seed")
' "$work/$1.json" "$2" "$3"
}
headless "$stage_frame" stage
check stage 's["cameraShakes"] > 0 and s["currentScore"] > 0' "stage.png shows no kill"
headless "$rage_frame" rage --seed "$rage_seed"
check rage 's["onFire"]' "rage.png is not in rage"
headless "$win_frame" win
check win 's["stageNumber"] == 2 and s["bestStage"] == 2' "win.png has not won Stage1"
headless "$failure_frame" failure --autoplay-skill casual --scene "$failure_stage"
check failure 's["stageNumber"] == 1 and s["batCoins"] > 0 and s["currentKnifeCount"] == 0' \
  "failure.png has not lost the run"
headless "$continue_frame" continue --autoplay-skill casual --scene "$failure_stage"
check continue 's["stageNumber"] == 12 and s["currentKnifeCount"] == 0 and not s["gotChance"]' \
  "continue.png is not under the continue offer"
last=$(find "$here/../../assets/stages" -name 'Stage*.tmj' | sed 's/.*Stage\([0-9]*\)\.tmj/\1/' | sort -n | tail -n 1)
rm -rf "$work/data"
won_at=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --quiet --scene "Stage$last" \
  --autoplay --seed "$seed" --data-dir "$work/data" --width 540 --height 960 --until-outcome \
  --frames 30000 --dump-state |
  python3 -c 'import json, sys; s = json.loads(sys.stdin.read().strip().splitlines()[-1]); print(s["frames"] if s.get("outcome") == "won" else "")')
[[ -n $won_at ]] || { echo "screenshots: the autoplayer does not win Stage$last with seed $seed" >&2; exit 1; }
headless $((won_at + 150)) run_complete --scene "Stage$last"
check run_complete "s[\"stageNumber\"] == $((last + 1))" "run_complete.png has not won the last stage"
# The first minutes of a fresh profile with the hints on and nobody playing: Stage1 once its first
# wave can be thrown at (tap to throw), then the first pigeon stage on the same profile as its
# first pigeon pops in under the pigeon's rule.
fresh() {
  local frames=$1 name=$2
  shift 2
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --quiet --hints --seed "$seed" \
    --data-dir "$work/data" --width 540 --height 960 --frames "$frames" \
    --screenshot "$out/$name.png" --dump-state "$@" >"$work/$name.json"
  echo "screenshots: $out/$name.png"
}
rm -rf "$work/data"
fresh 170 first_stage1 --scene Stage1
check first_stage1 's["hintsShown"] == ["tap"]' "first_stage1.png shows no tap hint"
fresh 250 first_pigeon --scene Stage3
check first_pigeon 's["hintsShown"] == ["tap", "pigeon"]' "first_pigeon.png shows no pigeon hint"
