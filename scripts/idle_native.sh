#!/usr/bin/env bash
# What the game costs natively while nobody plays: the idle menu's process CPU per second (10 s,
# from 5 s after launch, when the menu has dropped to its idle rate) beside a bare vsync SDL window
# presenting every frame, and the game paused (its window hidden). Medians of 3 runs, windowed
# under Xvfb when there is no display. Writes the figures as JSON to FILE (scripts/web.sh bench
# puts them in its table).
#   scripts/idle_native.sh FILE
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: scripts/idle_native.sh FILE}
# shellcheck source=scripts/machine_load.sh
source scripts/machine_load.sh
./scripts/setup.sh --e2e >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release --target skyblade bare_sdl >/dev/null
bin=build/release

bench_window idle_native
game=("$bin/skyblade" --data-dir "$work/data" --cache-dir "$work/cache" --quiet)
runs() {
  for _ in 1 2 3; do
    rm -rf "$work/data"; mkdir -p "$work/data"
    cpu_per_second "$@"
  done | median
}
"${game[@]}" --frames 1 >/dev/null 2>&1 || true  # the disk cache of art and music is warm
idle_game=$(runs 5 10 -- "${game[@]}")
idle_bare=$(runs 5 10 -- "$bin/bare_sdl" --idle)
# Hidden (as when minimised): SDL reports the window hidden and the game pauses.
paused_game=$(runs 3 5 --then 'xdotool search --sync --pid "$pid" --name Skyblade windowunmap >/dev/null' -- "${game[@]}")
printf '{"idleGame": %s, "idleBare": %s, "pausedGame": %s}\n' "$idle_game" "$idle_bare" "$paused_game" >"$out"
cat "$out"
