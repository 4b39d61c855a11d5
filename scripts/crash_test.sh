#!/usr/bin/env bash
# Kills the game many times and checks what it leaves: around purchases (before every write a
# purchase makes, round after round: all or nothing each time) and during play (before a random
# write of a played stage: the stored coins never go down, the store stays whole; and the next
# start continues the killed stage with its score and coins).
# Usage: scripts/crash_test.sh [kills]   (default 1000 of each kind)
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-1000}
cmake --preset default >/dev/null
cmake --build --preset default
cd build/default
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

# One run of the purchase test kills before each of its writes (about 20); repeat it.
per_run=$(./skyblade_tests --gtest_filter='PurchaseKillTest.*' |
  awk '/^\[ kills/ {n += $4} END {print n}')
repeat=$(( (kills + per_run - 1) / per_run ))
./skyblade_tests --gtest_filter='PurchaseKillTest.*' --gtest_repeat="$repeat" --gtest_brief=1 |
  awk '/^\[ kills/ {n += $4; done += $9} /FAILED/ {bad = 1} END {
    printf "purchases: %d kills, %d found complete, %d found untouched, %s\n", n, done, n - done,
           bad ? "HALF PURCHASES FOUND" : "no half purchase"; exit bad }'

SKYBLADE_PLAY_KILLS=$kills ./skyblade_tests --gtest_filter='KillDuringPlayTest.*' --gtest_brief=1 |
  awk '/^\[ kills/ {print "play: " $4 " kills, the stored coins went " $(NF-1) " " $NF}
       /FAILED/ {bad = 1}
       END {exit bad}'

SKYBLADE_PLAY_KILLS=$kills ./skyblade_tests --gtest_filter='KillDuringPlayResume.*' --gtest_brief=1 |
  awk '/^\[ kills/ {print "resume: " $4 " kills, " $8 " runs continued " $(NF-4) " " $(NF-3) " " $(NF-2) " " $(NF-1) " " $NF}
       /FAILED/ {bad = 1}
       END {exit bad}'
