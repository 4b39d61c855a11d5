# shellcheck shell=bash
# Sourced by the end-to-end scripts: reading the state the game writes on SIGUSR1 (--state-file).
# Expects $state (the state file), $game_pid, and a fail function; sets last_frame.
last_frame=-1
# Asks the game for its state and waits until the file shows a frame after the last one read.
read_state() {
  local deadline=$((SECONDS + 15)) frame
  kill -0 "$game_pid" 2>/dev/null || fail "the game died"
  kill -USR1 "$game_pid"
  while ((SECONDS < deadline)); do
    if [[ -s $state ]]; then
      frame=$(grep -o '"frames":[0-9]*' "$state" | head -n 1 | cut -d: -f2)
      frame=${frame:--1}
      if ((frame > last_frame)); then last_frame=$frame; return 0; fi
    fi
    sleep 0.02
  done
  fail "the game wrote no state within 15 s of SIGUSR1"
}
# The value of a Python expression over the state's keys (s is the whole object).
value() {
  python3 -c '
import json, sys
s = json.load(open(sys.argv[1]))
g = dict(s)
g["s"] = s
g["stage"] = s.get("stage", {})
print(eval(sys.argv[2], {}, g))' "$state" "$1"
}
# Waits until the expression holds, for at most TIMEOUT wall seconds.
wait_for() {
  local expr=$1 timeout=$2 why=$3 deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    read_state
    [[ $(value "$expr") == True ]] && return 0
  done
  fail "$why (waited $timeout s for: $expr)"
}
