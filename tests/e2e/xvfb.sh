# shellcheck shell=bash
# Sourced by the end-to-end scripts and the bench script.
# start_xvfb GEOMETRY LOG: starts Xvfb on the first free display from :90 (another run may hold
# one), exports DISPLAY and sets xvfb_pid; returns 1 when no display could be started.
start_xvfb() {
  local geometry=$1 log=$2 d
  xvfb_pid=""
  for d in $(seq 90 139); do
    [[ -e /tmp/.X$d-lock || -e /tmp/.X11-unix/X$d ]] && continue
    Xvfb ":$d" -screen 0 "$geometry" -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      kill -0 "$xvfb_pid" 2>/dev/null || break  # lost a race for the display: next one
      if DISPLAY=":$d" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$d"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}
