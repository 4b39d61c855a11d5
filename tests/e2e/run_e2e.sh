#!/usr/bin/env bash
# End-to-end run of the real game: a real X server (Xvfb), real pointer events (xdotool), real
# screenshots (ImageMagick). From the menu's play button through a stage of our own
# (tests/e2e/Stage1.tmj: one bat hovering mid-screen per phase, two knives): a kill, knives thrown
# wide until the continue offer comes up, the continue video watched to the end, the stage won,
# back to the menu; then a headless relaunch on the same data checks what the run stored.
# The script paces itself on what the game shows: the state it writes on SIGUSR1 (--state-file)
# and screenshots that changed; never on fixed sleeps.
#   usage: tests/e2e/run_e2e.sh path/to/skyblade
# Exit codes: 0 pass, 1 fail, 77 skipped (no Xvfb / xdotool / ImageMagick).
# Set E2E_KEEP=1 to keep the work dir (screenshots, logs) after a pass; it is always kept on failure.
set -euo pipefail

bin=${1:?usage: run_e2e.sh path/to/skyblade}
[[ -x "$bin" ]] || { echo "e2e: FAIL: $bin is not an executable"; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
assets_real=$(cd "$here/../../assets" && pwd)

for tool in Xvfb xdotool import convert compare python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    [[ $tool == Xvfb ]] && echo "skipped: no Xvfb" || echo "skipped: no $tool"
    exit 77
  fi
done

readonly seed=4242
work=$(mktemp -d "${TMPDIR:-/tmp}/skyblade-e2e.XXXXXX")
data=$work/data
# The finished art and music this run makes are kept in the run's own folder, not the user's.
export XDG_CACHE_HOME=$work/cache
export XDG_CONFIG_HOME=$work/config
state=$work/state.json
xvfb_pid="" game_pid="" passed=0
started=$SECONDS

cleanup() {
  if [[ -n $game_pid ]] && kill -0 "$game_pid" 2>/dev/null; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if ((passed)) && [[ -z ${E2E_KEEP:-} ]]; then rm -rf "$work"; else echo "e2e: artifacts in $work"; fi
}
trap cleanup EXIT

# The X server's last words, on one line.
xvfb_said() { grep -v '^$' "$work/xvfb.log" 2>/dev/null | tail -n 3 | paste -sd ' ' -; }

fail() {
  # A lost X server is the cause of whatever the game then failed to do: say that first.
  if [[ -n $xvfb_pid ]] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "e2e: FAIL: the X server on $DISPLAY is gone; its log says:" \
      "$(xvfb_said)"
    echo "e2e: (then: $*)"
    xvfb_pid=""
  else
    echo "e2e: FAIL: $*"
  fi
  [[ -s $state ]] && { echo "--- last state ---"; cat "$state"; }
  if [[ -s $work/game.log ]]; then
    echo "--- game log (last lines) ---"
    tail -n 20 "$work/game.log"
  fi
  # A game that stopped answering: where each of its threads is waiting.
  if [[ -n $game_pid ]] && kill -0 "$game_pid" 2>/dev/null && command -v gdb >/dev/null; then
    echo "--- the game's threads ---"
    timeout 60 gdb -p "$game_pid" -batch -ex "thread apply all bt 25" 2>/dev/null | grep -E '^(#|Thread)'
  fi
  exit 1
}

# --- the game's assets, with our own Stage1 ---------------------------------------------------
mkdir -p "$work/assets/stages"
for entry in "$assets_real"/*; do
  [[ $(basename "$entry") == stages ]] || ln -s "$entry" "$work/assets/"
done
for map in "$assets_real"/stages/*; do ln -s "$map" "$work/assets/stages/"; done
rm "$work/assets/stages/Stage1.tmj"
cp "$here/Stage1.tmj" "$work/assets/stages/Stage1.tmj"

# --- X server on a display of its own ------------------------------------------------------------
# shellcheck source=tests/e2e/xvfb.sh
source "$here/xvfb.sh"
start_xvfb 540x960x24 "$work/xvfb.log" ||
  fail "could not start Xvfb; its log says: $(xvfb_said)"

# --- the game, windowed -------------------------------------------------------------------------
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bin" --width 540 --height 960 --data-dir "$data" \
  --assets "$work/assets" --seed "$seed" --state-file "$state" >"$work/game.log" 2>&1 &
game_pid=$!

wid=$(timeout 15 xdotool search --sync --name '^Skyblade$' 2>/dev/null | head -n 1) || true
[[ -n $wid ]] || fail "no Skyblade window within 15 s"
kill -0 "$game_pid" 2>/dev/null || fail "the game exited right after opening its window"

# The game may shrink its window to fit the desktop; the 9:16 game area is letterboxed inside it.
eval "$(xdotool getwindowgeometry --shell "$wid")"  # sets X Y WIDTH HEIGHT
read -r area_x area_y area_w area_h < <(python3 -c '
import sys
w, h = int(sys.argv[1]), int(sys.argv[2])
gw, gh = w, h
if w > h * 9 / 16: gw = round(h * 9 / 16)
else: gh = round(w * 16 / 9)
print(int(sys.argv[3]) + (w - gw) // 2, int(sys.argv[4]) + (h - gh) // 2, gw, gh)
' "$WIDTH" "$HEIGHT" "$X" "$Y")

# --- watching the game --------------------------------------------------------------------------
# Asks the game for its state and waits until the file shows a frame after the last one read.
last_frame=-1
read_state() {
  local deadline=$((SECONDS + 15)) frame
  kill -0 "$game_pid" 2>/dev/null || fail "the game died"
  kill -USR1 "$game_pid"
  while ((SECONDS < deadline)); do
    if [[ -s $state ]]; then
      frame=$(grep -o '"frames":[0-9]*' "$state" | head -n 1 | cut -d: -f2)
      frame=${frame:--1}
      if ((frame > last_frame)); then last_frame=$frame; return 0; fi
    fi
    sleep 0.02
  done
  fail "the game wrote no state within 15 s of SIGUSR1"
}
# The value of a Python expression over the state's keys (s is the whole object).
value() {
  python3 -c '
import json, sys
s = json.load(open(sys.argv[1]))
g = dict(s)
g["s"] = s
g["stage"] = s.get("stage", {})
print(eval(sys.argv[2], {}, g))' "$state" "$1"
}
# Waits until the expression holds, for at most TIMEOUT wall seconds.
wait_for() {
  local expr=$1 timeout=$2 why=$3 deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    read_state
    [[ $(value "$expr") == True ]] && return 0
  done
  fail "$why (waited $timeout s for: $expr)"
}
# Waits until the game has run N more frames (game time, not wall time).
wait_frames() {
  read_state
  wait_for "frames >= $last_frame + $1" 20 "the game stopped running frames"
}

# A tap at a point of the game area given as shares of it from its bottom left corner.
tap_at() {
  local sx sy
  sx=$(awk -v a="$area_x" -v w="$area_w" -v f="$1" 'BEGIN { printf "%d", a + f * w }')
  sy=$(awk -v a="$area_y" -v h="$area_h" -v f="$2" 'BEGIN { printf "%d", a + (1 - f) * h }')
  xdotool mousemove "$sx" "$sy" click 1
}
# A tap on a button the game reports as shown and usable.
tap_button() {
  wait_for "'$1' in buttons" 10 "no usable $1"
  read -r fx fy < <(value "' '.join(map(str, buttons['$1']))")
  tap_at "$fx" "$fy"
}
# Knives fly up from the bottom edge under the tap: the middle hits the hovering bat, the far
# left misses everything. Canvas y 290 of 1920 is above the knife icons and below every button.
readonly throw_y=0.151
throw_at() {
  # A tap while the last knife re-arms (a tenth of a second of game time) throws nothing, and a
  # loaded machine can poll faster than the game runs frames.
  wait_for 'stage.get("armed")' 15 "the knife never re-armed"
  local knives phase
  knives=$(value currentKnifeCount)
  phase=$(value 'stage.get("phaseCount")')
  tap_at "$1" "$throw_y"
  # A kill may end the phase, whose knives arrive before a slow poll sees the one drop.
  wait_for "currentKnifeCount == $knives - 1 or stage.get('phaseCount') != $phase or stage.get('stageWon')" \
    15 "a tap threw no knife"
}

shot() {
  import -window root "$work/$1.png"
  echo "e2e: $((SECONDS - started)) s: $1 (game frame $last_frame)"
}
colours() { convert "$work/$1.png" -format %k info:; }
differing() {
  local d
  d=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)
  d=${d%% *}
  echo "${d%.*}"
}
readonly area_pixels=$((540 * 960))

# --- the menu -----------------------------------------------------------------------------------
wait_for 'scene == "FirstScene" and frames >= 150' 20 "the menu never came up"  # intro animations
shot menu
menu_colours=$(colours menu)
((menu_colours > 50)) || fail "menu screenshot looks blank ($menu_colours colours)"

tap_button PlayButton
wait_for 'scene == "Stage1" and stage.get("throwing")' 20 "play did not start Stage1's first wave"
shot stage
stage_colours=$(colours stage)
((stage_colours > 50)) || fail "stage screenshot looks blank ($stage_colours colours)"
stage_diff=$(differing menu stage)
((stage_diff > area_pixels / 10)) ||
  fail "stage screenshot barely differs from the menu ($stage_diff pixels)"

# --- phase 0: one kill --------------------------------------------------------------------------
wait_frames 40  # the bat has popped in
throw_at 0.5
wait_for 'batInstantDeath >= 1 or stage.get("phaseCount", 0) >= 1' 15 "the knife missed the bat"
wait_for 'coinScore > 0' 10 "the bat's coins were not credited"
wait_for 'stage.get("phaseCount") == 1 and stage.get("throwing")' 10 "phase 1 never began"

# --- phase 1: out of knives, the continue watched to the end ------------------------------------
wait_frames 40
throw_at 0.06
throw_at 0.06
wait_for 'stage.get("continueOffer")' 10 "no continue offer after running out of knives"
shot countdown
tap_button ContinueButton
wait_for 'adShowing' 15 "WATCH showed no video"
shot video
video_diff=$(differing countdown video)
((video_diff > area_pixels / 4)) || fail "the video overlay is not on screen ($video_diff pixels)"
wait_for 'not adShowing and gotChance and not stage.get("continueOffer") and stage.get("throwing")' \
  15 "the stage did not go on after the video"
[[ $(value currentKnifeCount) == 2 ]] || fail "the continue did not give back the phase's two knives"
shot continued
continued_diff=$(differing video continued)
((continued_diff > area_pixels / 4)) || fail "the video overlay stayed on screen"

# --- phases 1 to 3: one kill each wins the stage ------------------------------------------------
for phase in 1 2 3; do
  if ((phase > 1)); then
    wait_for "stage.get('phaseCount') == $phase and stage.get('throwing')" 10 "phase $phase never began"
  fi
  wait_frames 40
  throw_at 0.5
done
wait_for 'stage.get("stageWon")' 10 "the stage was not won"
wait_for "'BackButton' in buttons and stageNumber == 2" 10 "no back button after the win"
read_state
run_coins=$(value coinScore)
run_best=$(value bestScore)
((run_best > 0)) || fail "the run scored nothing"

# --- back to the menu ---------------------------------------------------------------------------
tap_button BackButton
wait_for 'scene == "FirstScene"' 10 "the back button did not return to the menu"
wait_frames 150
shot menu_again
back_diff=$(differing menu menu_again)
((back_diff > 100)) || fail "the menu after the run looks just like the first one: coins and scores not shown"
((back_diff < area_pixels / 5)) || fail "the menu after the run is not the menu ($back_diff pixels differ)"
[[ $(value 'buttons.get("PlayButton") is not None') == True ]] || fail "no play button on return"

# SDL turns SIGTERM into SDL_QUIT, which ends the main loop the same way closing the window does.
kill -TERM "$game_pid"
game_rc=0
timeout 10 tail --pid="$game_pid" -f /dev/null || fail "the game did not quit within 10 s of SIGTERM"
wait "$game_pid" || game_rc=$?
game_pid=""
((game_rc == 0)) || fail "the game exited with status $game_rc after SIGTERM"

# --- relaunch headless on the same profile ------------------------------------------------------
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 2 --data-dir "$data" \
  --assets "$work/assets" --dump-state --quiet >"$work/dump.json" 2>"$work/dump.log" ||
  fail "headless relaunch failed"

python3 - "$work/dump.json" "$data/services.log.jsonl" "$run_coins" "$run_best" <<'EOF' || fail "saved profile check"
import json, sys
lines = [l for l in open(sys.argv[1]) if l.strip().startswith("{")]
if not lines:
    sys.exit("no JSON object in the --dump-state output")
state = json.loads(lines[-1])
run_coins, run_best = int(sys.argv[3]), int(sys.argv[4])
print("e2e: profile after relaunch: " + ", ".join(
    f"{k}={state.get(k)}" for k in ("scene", "coinScore", "bestStage", "bestScore", "maxSaveAd")))
expected = {"scene": "FirstScene", "coinScore": run_coins, "bestScore": run_best, "bestStage": 2,
            "maxSaveAd": 1}
errors = [f"{k} is {state.get(k)!r}, the run left {v!r}" for k, v in expected.items()
          if state.get(k) != v]
if run_coins <= 0:
    errors.append("the run earned no coins")
try:
    events = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
except OSError as e:
    events = []
    errors.append(f"no services log: {e}")
if not any(e.get("call") == "logAppEvent" and "Stage:1" in json.dumps(e.get("args", {}))
           for e in events):
    errors.append("the services log has no level event for Stage:1")
for e in errors:
    print("e2e: " + e)
sys.exit(1 if errors else 0)
EOF

passed=1
echo "e2e: PASS in $((SECONDS - started)) s (display $DISPLAY, window ${WIDTH}x${HEIGHT}," \
  "coins $run_coins, best score $run_best; menu vs stage $stage_diff, menu vs menu again $back_diff pixels)"
