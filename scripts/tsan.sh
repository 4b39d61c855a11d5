#!/usr/bin/env bash
# The ThreadSanitizer run: the suite built with -fsanitize=thread, then short windowed sessions of
# the real game playing by itself in a real X server (Xvfb) with Mesa's renderer. Races inside
# Mesa's and the sound system's own threads are suppressed (tests/tsan.supp); the game's never.
# The end-to-end, format, install and script tests are not run again here: they test no threads
# of the game's own.
set -euo pipefail
cd "$(dirname "$0")/.."
starts="${1:-4}"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
ctest --preset tsan -E '^(e2e_|format_check$|install_relocated$|script_)'

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
  echo "tsan: no Xvfb or xdotool: the windowed sessions are skipped"
  exit 0
}
work="$(mktemp -d)"
xvfb_pid=""
trap '[[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=tests/e2e/xvfb.sh
source tests/e2e/xvfb.sh
start_xvfb 540x960x24 "$work/xvfb.log" || {
  echo "tsan: could not start Xvfb: $(tail -n 3 "$work/xvfb.log" | paste -sd ' ' -)"
  exit 1
}
for i in $(seq "$starts"); do
  # Each start with an empty cache, so that its art and sound are made on the workers meanwhile.
  if ! SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache-$i" \
    build/tsan/skyblade --autoplay --keep-playing --frames 600 --seed "$i" \
    --data-dir "$work/data-$i" >"$work/game-$i.log" 2>&1; then
    echo "tsan: windowed start $i failed:"
    grep -A 30 -m 1 'ThreadSanitizer' "$work/game-$i.log" || tail -n 30 "$work/game-$i.log"
    exit 1
  fi
done
echo "tsan: $starts windowed autoplayed starts on $DISPLAY, no race"
