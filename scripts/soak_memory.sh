#!/usr/bin/env bash
# Resident memory over a long autoplayed session: the release game plays by itself from the menu
# through stage after stage (headless, 4,000,000 frames by default: about 18.5 hours of game
# time) while its resident set is sampled twice a second. Prints the resident set at the end of
# the first tenth of the run and at the end, and the growth between them.
# Usage: scripts/soak_memory.sh [FRAMES]   (builds the release preset if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
frames="${1:-4000000}"
[[ -x build/release/skyblade ]] || {
  cmake --preset release >/dev/null
  cmake --build --preset release --target skyblade
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache" build/release/skyblade --headless --autoplay \
  --keep-playing --frames "$frames" --data-dir "$work/data" --quiet >"$work/out" 2>&1 &
pid=$!
: >"$work/rss"
while kill -0 "$pid" 2>/dev/null; do
  awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$work/rss" || true
  sleep 0.5
done
wait "$pid" || { echo "soak: the game failed:"; tail -n 20 "$work/out"; exit 1; }
python3 - "$work/rss" "$frames" "$(uptime)" <<'PY'
import sys
kb = [int(l) for l in open(sys.argv[1]) if l.strip()]
if len(kb) < 10:
    sys.exit("soak: too few samples (%d); run more frames" % len(kb))
early = kb[len(kb) // 10]
late = kb[-1]
print("soak: %s frames, %d samples; resident %.2f MB after the first tenth, %.2f MB at the end "
      "(growth %+.2f MB, peak %.2f MB); %s" % (sys.argv[2], len(kb), early / 1024, late / 1024,
      (late - early) / 1024, max(kb) / 1024, sys.argv[3].strip()))
PY
