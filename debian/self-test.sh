#!/bin/sh
# The built game, headless, must win the first stage by itself.
#   self-test.sh GAME [EMULATOR]
set -eu
game=$1
emulator=${2:-}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
state=$($emulator "$game" --headless --scene Stage1 --autoplay --frames 3000 --dump-state \
  --quiet --data-dir "$data")
best=$(printf '%s\n' "$state" | grep -o '"bestStage":[0-9]*' | cut -d: -f2)
if [ "${best:-0}" -lt 2 ]; then
  echo "self-test: Stage1 was not won: $state" >&2
  exit 1
fi
echo "self-test: Stage1 won (bestStage $best)"
