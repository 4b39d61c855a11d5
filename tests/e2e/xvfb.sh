# shellcheck shell=bash
# Sourced by the end-to-end scripts and the bench script.
# start_xvfb GEOMETRY LOG: starts Xvfb on a free display, exports DISPLAY and sets xvfb_pid;
# returns 1 when no server could be started. The server picks the display itself (-displayfd):
# two runs probing for a free number could both find the same one and share a screen, where
# each game's window takes the focus from the other and pauses it.
start_xvfb() {
  local geometry=$1 log=$2 numbers d=""
  xvfb_pid=""
  numbers=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$numbers" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    d=$(head -n 1 "$numbers")
    if [[ -n $d ]] && DISPLAY=":$d" xdotool getdisplaygeometry >/dev/null 2>&1; then
      rm -f "$numbers"
      export DISPLAY=":$d"
      return 0
    fi
    sleep 0.1
  done
  rm -f "$numbers"
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
  return 1
}
