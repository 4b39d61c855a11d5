#!/usr/bin/env bash
# Plays every generated stage from the first after the authored maps to LAST with the perfect
# autoplayer over SEEDS seeds, and the daily stages of 2027 (release build, headless, one run per
# core at a time), and fails unless every run is won with a knife to spare. Usage:
#   scripts/endless_check.sh [seeds, default 5] [last stage, default 200]
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-5}
last=${2:-200}
cmake --preset release >/dev/null
cmake --build --preset release --target skyblade >/dev/null
first=$(($(ls assets/stages | sed -n 's/^Stage\([0-9]\+\)\.tmj$/\1/p' | sort -n | tail -n 1) + 1))
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
# The campaign's generated stages, then a year of daily stages.
{
  for ((s = first; s <= last; s++)); do
    for ((seed = 1; seed <= seeds; seed++)); do echo "--scene Stage$s $seed"; done
  done
  for ((d = 0; d < 365; d++)); do echo "--daily $(date -u -d "2027-01-01 +$d days" +%F) 1"; done
} >"$work/jobs"
play_one() {
  local how=$1 stage=$2 seed=$3 dir
  dir=$(mktemp -d -p "$work")
  ./build/release/skyblade --headless --quiet --data-dir "$dir" "$how" "$stage" \
    --autoplay-skill perfect --seed "$seed" --ads-mode never-ready --until-outcome \
    --frames 12000 --dump-state | tail -n 1 |
    python3 -c 'import json, sys; s = json.load(sys.stdin); print(s["outcome"], s["knivesLeft"])' |
    sed "s/^/$stage seed $seed /"
  rm -rf "$dir"
}
export -f play_one
export work
xargs -P "$(nproc)" -L 1 bash -c 'play_one "$@"' _ <"$work/jobs" >"$work/runs"
runs=$(wc -l <"$work/runs")
bad=$(awk '$4 != "won" || $5 < 1' "$work/runs")
least=$(awk '$4 == "won" { if (min == "" || $5 < min) min = $5 } END { print min }' "$work/runs")
if [[ -n "$bad" ]]; then
  echo "$bad"
  echo "endless_check: $(wc -l <<<"$bad") of $runs runs not won with a knife to spare" >&2
  exit 1
fi
echo "endless_check: Stage$first-Stage$last x $seeds seeds and 365 daily stages: all $runs runs" \
  "won, least knives left $least"
