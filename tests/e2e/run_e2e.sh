#!/usr/bin/env bash
# End-to-end run of the real game: a real X server (Xvfb), real pointer events (xdotool), real
# screenshots (ImageMagick). Plays one stage from the menu, quits, relaunches headless on the same
# data dir and checks the saved profile through --dump-state (no sqlite3 needed).
#   usage: tests/e2e/run_e2e.sh path/to/skyblade
# Exit codes: 0 pass, 1 fail, 77 skipped (no Xvfb / xdotool / ImageMagick).
# Set E2E_KEEP=1 to keep the work dir (screenshots, logs) after a pass; it is always kept on failure.
set -euo pipefail

bin=${1:?usage: run_e2e.sh path/to/skyblade}
[[ -x "$bin" ]] || { echo "e2e: FAIL: $bin is not an executable"; exit 1; }
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

for tool in Xvfb xdotool import convert compare python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    [[ $tool == Xvfb ]] && echo "skipped: no Xvfb" || echo "skipped: no $tool"
    exit 77
  fi
done

readonly seed=4242
work=$(mktemp -d "${TMPDIR:-/tmp}/skyblade-e2e.XXXXXX")
data=$work/data
xvfb_pid="" game_pid="" passed=0
started=$SECONDS

cleanup() {
  if [[ -n $game_pid ]] && kill -0 "$game_pid" 2>/dev/null; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if ((passed)) && [[ -z ${E2E_KEEP:-} ]]; then rm -rf "$work"; else echo "e2e: artifacts in $work"; fi
}
trap cleanup EXIT

fail() {
  echo "e2e: FAIL: $*"
  if [[ -s $work/game.log ]]; then
    echo "--- game log (last lines) ---"
    tail -n 20 "$work/game.log"
  fi
  exit 1
}

# --- X server on the first free display from :90 ------------------------------------------------
# shellcheck source=tests/e2e/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb 540x960x24 "$work/xvfb.log" || fail "could not start Xvfb on any display from :90 to :139"

# --- the game, windowed -------------------------------------------------------------------------
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$bin" --width 540 --height 960 --data-dir "$data" \
  --seed "$seed" >"$work/game.log" 2>&1 &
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

# Tap at a point of the 1080x1920 reference canvas given from its bottom-left corner (UI y is up).
tap() {
  local sx sy
  sx=$(( area_x + $1 * area_w / 1080 ))
  sy=$(( area_y + (1920 - $2) * area_h / 1920 ))
  xdotool mousemove "$sx" "$sy" click 1
}

shot() { import -window root "$work/$1.png"; }
colours() { convert "$work/$1.png" -format %k info:; }

sleep 2  # menu intro animations
shot menu
menu_colours=$(colours menu)
((menu_colours > 50)) || fail "menu screenshot looks blank ($menu_colours colours)"

# PlayButton in assets/scenes/FirstScene.json: anchor (0.5, 0), offset (0, 270), centre pivot.
tap 540 270
sleep 2.5  # stage intro

# Throw knives across the screen for ~20 s. Canvas y 290 is below the end-of-stage buttons
# (BackButton/RestartButton at y 540 +- 100 in assets/scenes/StageFurniture.json) and the
# continue panel, and above the knife icons, so every tap is a throw.
xs=(220 860 540 380 700 300 780 460 620)
for i in $(seq 0 59); do
  tap "${xs[i % ${#xs[@]}]}" 290
  if ((i == 12)); then shot stage; fi
  sleep 0.3
done
kill -0 "$game_pid" 2>/dev/null || fail "the game died while playing"

stage_colours=$(colours stage)
((stage_colours > 50)) || fail "stage screenshot looks blank ($stage_colours colours)"
diff_pixels=$(compare -metric AE "$work/menu.png" "$work/stage.png" null: 2>&1 || true)
diff_pixels=${diff_pixels%% *}
((${diff_pixels%.*} > 540 * 960 / 10)) ||
  fail "stage screenshot barely differs from the menu ($diff_pixels pixels): did play start the stage?"

# BackButton (StageFurniture.json: offset (-130, -420) from the centre) returns to the menu once
# the stage is over; while it is still running this is one more throw.
tap 410 540
sleep 1.5
shot after

# SDL turns SIGTERM into SDL_QUIT, which ends the main loop the same way closing the window does.
kill -TERM "$game_pid"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then fail "the game did not quit within 10 s of SIGTERM"; fi
game_rc=0
wait "$game_pid" || game_rc=$?
game_pid=""
((game_rc == 0)) || fail "the game exited with status $game_rc after SIGTERM"

# --- relaunch headless on the same profile ------------------------------------------------------
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --frames 2 --data-dir "$data" \
  --dump-state --quiet >"$work/dump.json" 2>"$work/dump.log" || fail "headless relaunch failed"

python3 - "$work/dump.json" "$data/services.log.jsonl" <<'EOF' || fail "saved profile check"
import json, sys
lines = [l for l in open(sys.argv[1]) if l.strip().startswith("{")]
if not lines:
    sys.exit("no JSON object in the --dump-state output")
state = json.loads(lines[-1])
print("e2e: profile after relaunch: " + ", ".join(
    f"{k}={state.get(k)}" for k in ("scene", "coinScore", "bestStage", "bestScore", "weaponSelected")))
errors = []
if state.get("scene") != "FirstScene":
    errors.append(f"relaunch started at {state.get('scene')!r}, not the menu")
if not (state.get("bestScore", 0) > 0 or state.get("coinScore", 0) > 0 or state.get("bestStage", 0) >= 1):
    errors.append("neither bestScore, coinScore nor bestStage reflect a played stage")
if state.get("weaponSelected") != 0:
    errors.append(f"weaponSelected is {state.get('weaponSelected')!r}, expected 0 (the owned knife)")
# The stage reports reaching its level to the stand-in services; that line proves play started it.
try:
    events = [json.loads(l) for l in open(sys.argv[2]) if l.strip()]
except OSError as e:
    events = []
    errors.append(f"no services log: {e}")
if not any(e.get("call") == "logAppEvent" and "Stage:1" in json.dumps(e.get("args", {}))
           for e in events):
    errors.append("the services log has no level event for Stage:1: the stage never started")
for e in errors:
    print("e2e: " + e)
sys.exit(1 if errors else 0)
EOF

passed=1
echo "e2e: PASS in $((SECONDS - started)) s (display $DISPLAY, window ${WIDTH}x${HEIGHT}," \
  "menu $menu_colours colours, stage $stage_colours colours, $diff_pixels pixels differ)"
