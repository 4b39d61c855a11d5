#!/usr/bin/env bash
# Plays every stage with every autoplay skill profile over a range of seeds (release build,
# headless, one run per core at a time) and writes docs/difficulty.csv and docs/difficulty.png:
# the win rate per stage and profile, and how far a run from Stage1 gets. The authored stages
# and the generated ones after them up to the last asked for are played. Usage:
#   scripts/difficulty.sh [--seeds A-B] [--last N] [--out DIR]
#     --seeds A-B   the seeds each stage and profile is played with (default 1-100)
#     --last N      the last stage played (default 100)
#     --out DIR     write difficulty.csv and difficulty.png there (default docs)
#   scripts/difficulty.sh [SEEDS [LAST]]   the same with seeds 1-SEEDS
# `novice` is a first-time player: it is played as a fresh player taught by the hints, and on
# Stages 1-6 also without hints (`novice-nohints`), where it learns a rule only by failing.
set -euo pipefail
cd "$(dirname "$0")/.."
first=1 seeds_last=100 last=100 out=docs
while (($#)); do
  case $1 in
    --seeds)
      [[ ${2:-} =~ ^([0-9]+)-([0-9]+)$ ]] && ((BASH_REMATCH[1] <= BASH_REMATCH[2])) ||
        { echo "difficulty: --seeds takes A-B, for example 1-100" >&2; exit 2; }
      first=${BASH_REMATCH[1]} seeds_last=${BASH_REMATCH[2]}
      shift 2 ;;
    --last) last=${2:?--last needs a stage number}; shift 2 ;;
    --out) out=${2:?--out needs a folder}; shift 2 ;;
    [0-9]*) if [[ -z ${positional:-} ]]; then seeds_last=$1 positional=1; else last=$1; fi
      shift ;;
    *) echo "difficulty: unknown option $1 (see the head of $0)" >&2; exit 2 ;;
  esac
done
[[ $last =~ ^[0-9]+$ ]] || { echo "difficulty: --last takes a stage number" >&2; exit 2; }
start=$(date +%s.%N)

# The hints teach the novice the pigeon and bounce rules where they first show: a taught novice
# plays a fresh profile with the hints on, as a newcomer sees them; an untaught one with them off,
# learning a rule only by failing by it.
taught=(--hints)
untaught=(--no-hints)
untaught_upto=6

need=()
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
command -v python3 >/dev/null || need+=(python3)
if (( ${#need[@]} )); then
  sudo_cmd=(); [[ "$(id -u)" != 0 ]] && sudo_cmd=(sudo)
  echo "difficulty: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    "${need[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release --target skyblade >/dev/null

# Profiles are written with synced saves: keep the throwaway ones in memory when possible.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
# The stages: the maps on disk, then the generated ones up to the last asked for.
mapfile -t stages < <( (ls assets/stages | sed -n 's/^Stage\([0-9]\+\)\.tmj$/\1/p'; seq 1 "$last") |
  sort -nu | awk -v last="$last" '$1 <= last')
for s in "${stages[@]}"; do
  for p in perfect skilled casual novice novice-nohints; do
    [[ $p == novice-nohints ]] && ((s > untaught_upto)) && continue
    for ((seed = first; seed <= seeds_last; seed++)); do echo "$s $p $seed"; done
  done
done >"$work/jobs"

# One run: a fresh profile, no continue video (a failure ends the run), stop once decided.
play_one() {
  local stage=$1 label=$2 seed=$3 dir extra skill
  case $label in
    novice) extra=$TAUGHT skill=novice ;;
    novice-nohints) extra=$UNTAUGHT skill=novice ;;
    *) extra="" skill=$label ;;
  esac
  dir=$(mktemp -d -p "$work")
  # shellcheck disable=SC2086 # the extra options are words
  ./build/release/skyblade --headless --quiet --data-dir "$dir" --scene "Stage$stage" \
    --autoplay-skill "$skill" $extra --seed "$seed" --ads-mode never-ready --until-outcome \
    --frames 12000 --dump-state | tail -n 1 | sed "s/^/$stage $label $seed /"
  rm -rf "$dir"
}
export -f play_one
export work TAUGHT="${taught[*]}" UNTAUGHT="${untaught[*]}"
xargs -P "$(nproc)" -L 1 bash -c 'play_one "$@"' _ <"$work/jobs" >"$work/runs"

[[ -n "${DIFFICULTY_RUNS:-}" ]] && cp "$work/runs" "$DIFFICULTY_RUNS"
elapsed=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')
mkdir -p "$out"
python3 scripts/difficulty_table.py "$work/runs" "$out/difficulty.csv" "$work/rates.dat" \
  "$work/reach.dat"
authored=$(ls assets/stages | sed -n 's/^Stage\([0-9]\+\)\.tmj$/\1/p' | sort -n | tail -n 1)
gnuplot -e "rates='$work/rates.dat'; reach='$work/reach.dat'; out='$out/difficulty.png'; \
  authored=${authored:-0}; \
  title='seeds $first-$seeds_last for each stage and profile, ${elapsed} s on $(nproc) cores'" \
  scripts/difficulty.gp
echo "difficulty: ${#stages[@]} stages x 4 profiles x seeds $first-$seeds_last in ${elapsed} s" \
  "($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)); wrote $out/difficulty.csv and" \
  "$out/difficulty.png"
