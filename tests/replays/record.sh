#!/bin/bash
# How the kept replays were made, and how their expected end states are written again.
#
#   tests/replays/record.sh states     rewrite every *.json from the current build (only for a
#                                      change meant to alter play: the test exists to catch one)
#   tests/replays/record.sh replays    record the replays again (then `states`)
#
# Build first (cmake --build --preset default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD:-$here/../../build/default}
game=$build/skyblade

record() {  # name, then the options of the recorded run
  local name=$1
  shift
  local data
  data=$(mktemp -d)
  "$game" --headless --quiet --data-dir "$data" --record "$here/$name.replay" "$@"
  rm -rf "$data"
}

case ${1:-} in
  replays)
    record stage1_won --scene Stage1 --autoplay --seed 11 --frames 1288
    record stage3_pigeon_won --scene Stage3 --autoplay --seed 11 --frames 1512
    record stage10_big_bats_won --scene Stage10 --autoplay --seed 11 --frames 1800
    record menu_to_stage8_skilled --scene FirstScene --autoplay-skill skilled --keep-playing \
      --seed 21 --frames 12000
    record casual_loss_and_restart --scene FirstScene --autoplay-skill casual --keep-playing \
      --seed 4 --frames 9000
    # A casual player fails Stage12; the continue button is tapped while it is offered, ten
    # throws past every target fail the stage again, and restart opens Stage1.
    record stage12_continue_then_lost --scene Stage12 --autoplay-skill casual --seed 4 --frames 1830
    {
      echo "1200 press 0.5 0.4583"
      echo "1201 release 0.5 0.4583"
      for i in 0 1 2 3 4 5 6 7 8 9; do
        echo "$((1500 + i * 60)) press 0.03 0.0005"
        echo "$((1501 + i * 60)) release 0.03 0.0005"
      done
      echo "2800 press 0.6204 0.2812"
      echo "2801 release 0.6204 0.2812"
    } >>"$here/stage12_continue_then_lost.replay"
    ;;
  states)
    SKYBLADE_WRITE_RECORDED_STATES=1 "$build/skyblade_tests" \
      --gtest_filter='RecordedRunsTest.EveryRecordedRunEndsAsItDidWhenRecorded'
    ;;
  *)
    echo "usage: $0 replays|states" >&2
    exit 2
    ;;
esac
