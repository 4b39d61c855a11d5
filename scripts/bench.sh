#!/usr/bin/env bash
# Builds the release preset and prints the performance figures the README reports: the
# benchmarks, then cold start to the first menu frame and peak memory, against a bare SDL2 window
# (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --e2e

cmake --preset release >/dev/null
cmake --build --preset release --target skyblade skyblade_bench bare_sdl
./build/release/skyblade_bench --benchmark_min_time=0.3

xvfb_pid=""
if [[ -z "${DISPLAY:-}" ]]; then
  # shellcheck source=tests/e2e/xvfb.sh
  source tests/e2e/xvfb.sh
  start_xvfb 600x1000x24 /dev/null || { echo "bench: could not start Xvfb" >&2; exit 1; }
  trap '[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid"' EXIT
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
data=$(mktemp -d)
measure() {  # label, command...
  local label=$1; shift
  local best=999 mem=0
  for _ in 1 2 3 4 5; do
    /usr/bin/time -o "$data/time.txt" -f "%e %M" "$@" >/dev/null 2>&1
    local out t m
    out=$(tail -n 1 "$data/time.txt")
    t=${out% *} m=${out#* }
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (b < a) ? b : a }')
    (( m > mem )) && mem=$m
  done
  printf '%-34s best of 5: %5.2f s   peak memory: %6.1f MB\n' "$label" "$best" "$(awk -v k="$mem" 'BEGIN { print k / 1024 }')"
}
measure "bare SDL2 window, one frame" ./build/release/bare_sdl
measure "skyblade to the first menu frame" ./build/release/skyblade --frames 1 --data-dir "$data" --quiet
measure "skyblade headless, first frame" ./build/release/skyblade --headless --frames 1 --data-dir "$data" --quiet
measure "skyblade headless, Stage1 autoplay" ./build/release/skyblade --headless --scene Stage1 --autoplay --seed 1 --frames 3000 --data-dir "$data" --quiet
rm -rf "$data"
