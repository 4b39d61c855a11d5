#!/usr/bin/env bash
# End-to-end run from the keyboard, in German: the real game under Xvfb with real key events
# (xdotool). Return plays from the menu, the arrows aim, Space throws, Escape pauses and resumes.
# Paced on the state the game writes on SIGUSR1 (--state-file), never on fixed sleeps.
#   usage: tests/e2e/keys_e2e.sh path/to/skyblade
# Exit codes: 0 pass, 1 fail, 77 skipped (no Xvfb / xdotool / ImageMagick).
set -euo pipefail

bin=${1:?usage: keys_e2e.sh path/to/skyblade}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for tool in Xvfb xdotool import python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: no $tool"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/skyblade-keys.XXXXXX")
export XDG_CACHE_HOME=$work/cache
state=$work/state.json
xvfb_pid="" game_pid="" passed=0
cleanup() {
  if [[ -n $game_pid ]] && kill -0 "$game_pid" 2>/dev/null; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if ((passed)) && [[ -z ${E2E_KEEP:-} ]]; then rm -rf "$work"; else echo "keys e2e: artifacts in $work"; fi
}
trap cleanup EXIT
fail() {
  echo "keys e2e: FAIL: $*"
  [[ -s $state ]] && { echo "--- last state ---"; cat "$state"; }
  [[ -s $work/game.log ]] && { echo "--- game log ---"; tail -n 20 "$work/game.log"; }
  exit 1
}

# shellcheck source=tests/e2e/xvfb.sh
source "$here/xvfb.sh"
start_xvfb 540x960x24 "$work/xvfb.log" || fail "could not start Xvfb"
LANG=de_DE.UTF-8 LANGUAGE="" LC_ALL="" LC_MESSAGES="" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$bin" --width 540 --height 960 --data-dir "$work/data" --seed 7 --state-file "$state" \
  >"$work/game.log" 2>&1 &
game_pid=$!
# Keys go to the window under the pointer on a server without a window manager. A window found
# may be one SDL replaces while it starts: asked again until its geometry can be read.
geometry="" deadline=$((SECONDS + 15))
while [[ -z $geometry ]] && ((SECONDS < deadline)); do
  kill -0 "$game_pid" 2>/dev/null || fail "the game exited while opening its window"
  wid=$(xdotool search --name '^Skyblade$' 2>/dev/null | tail -n 1) || true
  [[ -n $wid ]] && geometry=$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null) || geometry=""
  [[ -n $geometry ]] || sleep 0.05
done
[[ -n $geometry ]] || fail "no Skyblade window within 15 s"
eval "$geometry"  # sets X Y WIDTH HEIGHT
xdotool mousemove $((X + WIDTH / 2)) $((Y + 10))

# shellcheck source=tests/e2e/game_state.sh
source "$here/game_state.sh"

wait_for 'scene == "FirstScene" and frames >= 150' 20 "the menu never came up"
import -window root "$work/menu_de.png"
xdotool key Return
wait_for 'scene == "Stage1" and stage.get("throwing")' 20 "Return did not start Stage1"
import -window root "$work/stage.png"

read_state
start=$last_frame
xdotool keydown Right
wait_for "frames >= $start + 20" 15 "the game stopped running frames"
xdotool keyup Right
wait_for 'stage.get("armed")' 15 "the knife never armed"
knives=$(value currentKnifeCount)
xdotool key space
wait_for "currentKnifeCount == $knives - 1 or stage.get('phaseCount') != 0" 15 "Space threw no knife"
import -window root "$work/thrown.png"

# Escape pauses (the veil) and Escape resumes: game time goes on afterwards.
xdotool key Escape
xdotool key Escape
read_state
wait_for "frames >= $last_frame + 10" 15 "the game did not resume after Escape"

passed=1
echo "keys e2e: pass"
