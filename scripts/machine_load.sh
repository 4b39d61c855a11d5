# Sourced by the benches: how busy the machine was while they ran. A figure measured on a busy
# machine is still printed, but flagged, so that nobody takes it for a quiet run's.
#   machine_mark          notes the CPU counters at the start of the run
#   machine_report        one line: load averages, the machine's idle share since machine_mark,
#                         and "BUSY" when another load shared the cores (sets machine_busy=1)
#   proc_cpu_ms PID       CPU (user + system) milliseconds the process has used so far
#   bench_window NAME     a display for windowed runs (Xvfb when there is none; sets xvfb_pid), a
#                         scratch folder $work, both gone at exit, and the dummy audio driver
#   median                the median of the numbers on stdin, one a line
#   cpu_per_second WAIT SECONDS [--then CMD] -- PROGRAM...
#                         starts PROGRAM, waits WAIT s (then runs CMD with $pid set), prints
#                         the CPU milliseconds per second it used over the next SECONDS s
machine_cpu_counters() { awk '/^cpu / { idle = $5 + $6; total = 0; for (i = 2; i <= NF; i++) total += $i; print idle, total }' /proc/stat; }

machine_mark() {
  read -r machine_idle0 machine_total0 < <(machine_cpu_counters)
}

machine_report() {
  local idle total share load cores
  read -r idle total < <(machine_cpu_counters)
  share=$(awk -v i=$((idle - machine_idle0)) -v t=$((total - machine_total0)) 'BEGIN { printf "%.0f", (t > 0) ? 100 * i / t : 0 }')
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  cores=$(nproc)
  machine_busy=0
  # Quiet: most of the machine idle over the run and less than a third of its cores' worth of
  # runnable work at the end.
  if ((share < 75)) || awk -v l="${load%% *}" -v c="$cores" 'BEGIN { exit !(l > c / 3) }'; then
    machine_busy=1
  fi
  echo "Machine: $cores cores; load average $load at the end; idle share ${share}% over the run; $( ((machine_busy)) && echo "BUSY: figures are not a quiet machine's" || echo quiet)."
}

proc_cpu_ms() {
  # utime and stime are fields 14 and 15, in clock ticks; the name (field 2) may hold spaces.
  local ticks
  ticks=$(getconf CLK_TCK)
  sed 's/^.*) //' "/proc/$1/stat" | awk -v hz="$ticks" '{ printf "%.0f", ($12 + $13) * 1000 / hz }'
}

cpu_per_second() {
  local wait=$1 seconds=$2 then="" a b pid
  shift 2
  if [[ $1 == --then ]]; then then=$2; shift 2; fi
  [[ $1 == -- ]] && shift
  "$@" >/dev/null 2>&1 &
  pid=$!
  sleep "$wait"
  if [[ -n $then ]]; then eval "$then"; sleep 2; fi
  a=$(proc_cpu_ms "$pid")
  sleep "$seconds"
  b=$(proc_cpu_ms "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo $(((b - a) / seconds))
}

bench_window() {
  xvfb_pid=""
  if [[ -z "${DISPLAY:-}" ]]; then
    # shellcheck source=tests/e2e/xvfb.sh
    source tests/e2e/xvfb.sh
    start_xvfb 600x1000x24 /dev/null || { echo "$1: could not start Xvfb" >&2; exit 1; }
  fi
  work=$(mktemp -d)
  trap '[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid"; rm -rf "$work"' EXIT
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
