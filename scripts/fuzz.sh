#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) and runs each one over seeds taken from
# the real files: `scripts/fuzz.sh` runs each for 2000 inputs (CI); `scripts/fuzz.sh 1000000`
# is the long run, which also sweeps every typed-value case of the content files.
# Prints one line per target: inputs run, seconds, and whether it found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}
jobs=${FUZZ_JOBS:-4}
./scripts/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work/findings"
seeds() {  # target folder files...
  local dir="$work/seeds/$1"
  shift
  mkdir -p "$dir"
  cp "$@" "$dir/"
}
seeds profile_file fuzz/seeds/playerInfo.dat
seeds settings fuzz/seeds/settings.json
seeds anim assets/anim/*.json
seeds scene assets/scenes/*.json
seeds template assets/templates/*.json
seeds stage_map assets/stages/*.tmj
# The cache entry reader makes its own entries: the first byte picks the way (see the target).
mkdir -p "$work/seeds/cache_entry"
printf '\x00SKYCACHE' >"$work/seeds/cache_entry/raw"
printf '\x01payload bytes' >"$work/seeds/cache_entry/whole"
printf '\x02\x00\x10\x01payload bytes' >"$work/seeds/cache_entry/spoilt"
printf '\x02\x00\x30\x00payload bytes' >"$work/seeds/cache_entry/cut"
# A replay recorded by the game itself.
mkdir -p "$work/seeds/replay" "$work/data"
build/fuzz/skyblade --headless --quiet --assets assets --scene Stage1 --autoplay --seed 1 --frames 900 \
  --data-dir "$work/data" --record "$work/seeds/replay/stage1.replay" >/dev/null

targets=(profile_file settings replay anim scene template stage_map cache_entry)
status=0
running=0
for t in "${targets[@]}"; do
  mkdir -p "$work/corpus/$t"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build/fuzz/fuzz_$t" -runs="$runs" -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$t-" "$work/corpus/$t" "$work/seeds/$t" \
    >"$work/$t.log" 2>&1 &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

printf '%-14s %10s %9s  %s\n' target inputs seconds result
for t in "${targets[@]}"; do
  done_line=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$work/$t.log" | tail -1 || true)
  if [[ -n "$done_line" ]] && ! ls "$work/findings/$t-"* >/dev/null 2>&1; then
    read -r _ n _ _ s _ <<<"$done_line"
    printf '%-14s %10s %9s  %s\n' "$t" "$n" "$s" "no finding"
  else
    printf '%-14s %10s %9s  %s\n' "$t" - - "FINDING: see $work/$t.log"
    status=1
  fi
done

if ((runs >= 100000)); then
  cmake --preset default >/dev/null
  cmake --build --preset default
  (cd build/default && SKYBLADE_SWEEP=full SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
    ./skyblade_tests --gtest_filter='TypedValueSweep*') | grep -E '^\[ sweep|OK|FAILED' || status=1
fi
exit $status
