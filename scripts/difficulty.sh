#!/usr/bin/env bash
# Plays every stage with every autoplay skill profile over many seeds (release build, headless,
# one run per core at a time) and writes docs/difficulty.csv and docs/difficulty.png: the win
# rate per stage and profile, and how far a run from Stage1 gets. The authored stages and the
# generated ones after them up to Stage100 are played. Usage:
#   scripts/difficulty.sh [seeds per stage and profile, default 100] [last stage, default 100]
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-100}
last=${2:-100}
start=$(date +%s.%N)

need=()
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
command -v python3 >/dev/null || need+=(python3)
if (( ${#need[@]} )); then
  sudo_cmd=(); [[ "$(id -u)" != 0 ]] && sudo_cmd=(sudo)
  echo "difficulty: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release --target skyblade >/dev/null

# Profiles are written with synced saves: keep the throwaway ones in memory when possible.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
# The stages: the maps on disk, then the generated ones up to the last asked for.
mapfile -t stages < <( (ls assets/stages | sed -n 's/^Stage\([0-9]\+\)\.tmj$/\1/p'; seq 1 "$last") |
  sort -nu)
for s in "${stages[@]}"; do
  for p in perfect skilled casual; do
    for ((seed = 1; seed <= seeds; seed++)); do echo "$s $p $seed"; done
  done
done >"$work/jobs"

# One run: a fresh profile, no continue video (a failure ends the run), stop once decided.
play_one() {
  local stage=$1 profile=$2 seed=$3 dir
  dir=$(mktemp -d -p "$work")
  ./build/release/skyblade --headless --quiet --data-dir "$dir" --scene "Stage$stage" \
    --autoplay-skill "$profile" --seed "$seed" --ads-mode never-ready --until-outcome \
    --frames 12000 --dump-state | tail -n 1 | sed "s/^/$stage $profile $seed /"
  rm -rf "$dir"
}
export -f play_one
export work
xargs -P "$(nproc)" -L 1 bash -c 'play_one "$@"' _ <"$work/jobs" >"$work/runs"

[[ -n "${DIFFICULTY_RUNS:-}" ]] && cp "$work/runs" "$DIFFICULTY_RUNS"
elapsed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
python3 scripts/difficulty_table.py "$work/runs" docs/difficulty.csv "$work/rates.dat" \
  "$work/reach.dat"
authored=$(ls assets/stages | sed -n 's/^Stage\([0-9]\+\)\.tmj$/\1/p' | sort -n | tail -n 1)
gnuplot -e "rates='$work/rates.dat'; reach='$work/reach.dat'; out='docs/difficulty.png'; \
  authored=${authored:-0}; \
  title='$seeds seeds per stage and profile, ${elapsed} s on $(nproc) cores'" \
  scripts/difficulty.gp
echo "difficulty: ${#stages[@]} stages x 3 profiles x $seeds seeds in ${elapsed} s" \
  "($(nproc) cores); wrote docs/difficulty.csv and docs/difficulty.png"
