#!/usr/bin/env bash
# Builds the release preset and prints the performance figures the README reports, each beside
# its yardstick, measured in this one run: the benchmarks, start-up, the busiest stage frame
# (GL process CPU and software-renderer instructions), peak memory, loaded libraries and the
# frame-time distribution of an autoplayed windowed session (under Xvfb when there is no display),
# and what an idle menu costs beside a bare window. The machine's load average and idle share over
# the run are printed with the table, which says BUSY when other work shared the cores.
#   BENCH_RUNS=N             runs per start-up figure (median; default 7)
#   BENCH_SESSION_FRAMES=N   length of the session in 60 Hz frames (default 36000: 10 minutes)
#   BENCH_SKIP_MICRO=1       skip the Google Benchmark run
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --e2e
command -v valgrind >/dev/null || { echo "bench: installing valgrind"; sudo_cmd=(); [[ "$(id -u)" != 0 ]] && sudo_cmd=(sudo); "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends valgrind; }

# shellcheck source=scripts/machine_load.sh
source scripts/machine_load.sh
machine_mark
runs=${BENCH_RUNS:-7}
session_frames=${BENCH_SESSION_FRAMES:-36000}
bin=build/release
cmake --preset release >/dev/null
cmake --build --preset release --target skyblade skyblade_bench bare_sdl sprites300 bare_offscreen \
  busiest_frame bare_libs >/dev/null
[[ -n "${BENCH_SKIP_MICRO:-}" ]] || "$bin/skyblade_bench" --benchmark_min_time=0.3

bench_window bench
one() { awk '{ printf "%.1f", $1 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

# wall KEY command...: median wall milliseconds and median peak memory (MB) of $runs runs.
wall() {
  local key=$1; shift
  : >"$work/$key.ms"; : >"$work/$key.mb"; : >"$work/$key.cpu"
  "$@" >/dev/null 2>&1 || true  # warm the page cache (and the game's disk cache of art and music)
  for _ in $(seq "$runs"); do
    rm -rf "$work/data"; mkdir -p "$work/data"
    if [[ -n "${cold:-}" ]]; then rm -rf "$work/cache"; fi  # a first start ever
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -o "$work/time.txt" -f "%M %U %S" "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    echo $(( (t1 - t0) / 1000 )) | awk '{ print $1 / 1000 }' >>"$work/$key.ms"
    awk '{ print $1 / 1024 }' "$work/time.txt" >>"$work/$key.mb"
    awk '{ print ($2 + $3) * 1000 }' "$work/time.txt" >>"$work/$key.cpu"
  done
  eval "${key}_ms=$(median <"$work/$key.ms" | one)"
  eval "${key}_mb=$(median <"$work/$key.mb" | one)"
  eval "${key}_cpu=$(median <"$work/$key.cpu" | one)"
}

# first KEY command...: one run's milliseconds from launch to the first frame shown, which both the
# game and the bare window print when SKYBLADE_LAUNCH_NS holds the launch time.
first() {
  local key=$1; shift
  rm -rf "$work/data"; mkdir -p "$work/data"
  SKYBLADE_LAUNCH_NS=$(date +%s%N) "$@" 2>&1 >/dev/null | awk '/^first_frame_ms/ { print $2 }' >>"$work/$key.first"
}
# The first-frame runs of the bare window, the bare window drawing one sprite, the one with the
# game's libraries and the game take turns, so that a change in the machine's state while they run (a disk flush after the cold runs)
# moves all three alike; three times as many runs, as each is short and this figure is noisy.
firsts() {
  : >"$work/bare.first"; : >"$work/baresprite.first"; : >"$work/barelibs.first"; : >"$work/menu.first"
  for _ in $(seq $((runs * 3))); do
    first bare "$bin/bare_sdl"
    first baresprite "$bin/bare_sdl" --sprite
    first barelibs "$bin/bare_libs" "$work/data"
    first menu "${game[@]}" --frames 1
  done
  for key in bare baresprite barelibs menu; do eval "${key}_first=$(median <"$work/$key.first" | one)"; done
}

game=("$bin/skyblade" --data-dir "$work/data" --cache-dir "$work/cache" --quiet)
wall bare "$bin/bare_sdl"
wall baresprite "$bin/bare_sdl" --sprite
wall barelibs "$bin/bare_libs" "$work/data"
wall menu "${game[@]}" --frames 1
cold=1 wall menucold "${game[@]}" --frames 1
# Memory is read from a menu shown for 2 s: pictures not drawn at once are uploaded over the
# frames after the first, and what is drawn ahead for the next scene after half a second.
wall held "${game[@]}" --frames 120
cold=1 wall heldcold "${game[@]}" --frames 120
"${game[@]}" --frames 1 >/dev/null 2>&1 || true  # the cold runs emptied the disk cache
firsts
wall offscreen "$bin/bare_offscreen"
wall headless "${game[@]}" --headless --frames 1
wall stage "${game[@]}" --headless --scene Stage1 --autoplay --seed 1 --frames 3000

# The busiest frame (the goal's is the busiest with the rage glow showing; the busiest of all is
# also shown): process CPU per presented frame (median of 3 runs of 300 frames).
gl() { for _ in 1 2 3; do "$@" 300 2>/dev/null | awk '/cpu_ms_per_frame/ { print $2 }'; done | median; }
busiest_gl=$(gl "$bin/busiest_frame" --gl | awk '{ printf "%.2f", $1 }')
# The busiest frame among those where the rage glow shows (the one above may be just before it).
glowing_gl=$(gl "$bin/busiest_frame" --glowing --gl | awk '{ printf "%.2f", $1 }')
glowing_what=$("$bin/busiest_frame" --glowing --software 2>/dev/null | head -n 1)
sprites_gl=$(gl "$bin/sprites300" | awk '{ printf "%.2f", $1 }')
busiest_what=$("$bin/busiest_frame" --software 2>/dev/null | head -n 1)

# The same frame, software renderer: instructions of that one frame.
instr() {
  SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --collect-atstart=no --toggle-collect=sky_bench_frame \
    --callgrind-out-file="$work/cg.out" "$@" 2>&1 | awk '/Collected :/ { printf "%.1f", $4 / 1e6 }'
}
busiest_instr=$(instr "$bin/busiest_frame" --software)
glowing_instr=$(instr "$bin/busiest_frame" --glowing --software)
sprites_instr=$(instr "$bin/sprites300" --software)

# Shared libraries loaded (the dynamic loader's initialisers run, including dlopen'ed drivers).
libs() { LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'calling init: [^ ]*' | sort -u | wc -l; }
game_libs=$(libs "${game[@]}" --frames 1)
bare_libs=$(libs "$bin/bare_sdl")
headless_libs=$(libs "${game[@]}" --headless --frames 1)
offscreen_libs=$(libs "$bin/bare_offscreen")

# Idle: the process's CPU per second over 10 s, from 5 s after launch (the menu has dropped to
# its idle rate by then), median of 3 runs, beside a bare vsync window presenting every frame.
idle_runs() { for _ in 1 2 3; do rm -rf "$work/data"; mkdir -p "$work/data"; cpu_per_second 5 10 -- "$@"; done | median | one; }
idle_game=$(idle_runs "${game[@]}")
idle_bare=$(idle_runs "$bin/bare_sdl" --idle)

# A windowed session played by the autoplayer, menu to stages and back, with the game's own
# per-frame measure of main-thread CPU.
rm -rf "$work/data"; mkdir -p "$work/data"
"${game[@]}" --autoplay --keep-playing --seed 1 --frames "$session_frames" \
  --frame-stats "$work/frames.txt" >/dev/null 2>&1
read -r -a f <"$work/frames.txt"  # frames: play N median X p99 Y max Z over-budget K; scene loads M max W
play_n=${f[2]} play_med=${f[4]} play_p99=${f[6]} play_max=${f[8]} over=${f[10]%;} loads=${f[13]} load_max=${f[15]}

echo
machine_report
echo "Release build; Xvfb with Mesa's software GL; SDL_AUDIODRIVER=$SDL_AUDIODRIVER; medians of $runs runs."
echo "Windowed starts read the game's disk cache of art and music, warmed by a first run (the cold rows empty it before each run)."
echo "Busiest frame: $busiest_what; with the rage glow showing: $glowing_what."
echo
echo "| What | Skyblade | Yardstick | Ratio | Goal |"
echo "|---|---|---|---|---|"
row() { printf '| %s | %s | %s | %s | %s |\n' "$@"; }
row "start to the first menu frame and exit, windowed" "${menu_ms} ms" "bare SDL2 window, one frame: ${bare_ms} ms" "$(ratio "$menu_ms" "$bare_ms")" "≤ 1.2"
row "the same, first start ever (empty disk cache)" "${menucold_ms} ms" "bare SDL2 window, one frame: ${bare_ms} ms" "$(ratio "$menucold_ms" "$bare_ms")" "(not a goal)"
row "start to the first menu frame shown (exit not counted)" "${menu_first} ms" "bare SDL2 window's first frame: ${bare_first} ms" "$(ratio "$menu_first" "$bare_first")" "≤ 1.2"
row "the same, a bare window that draws one blended 32×32 sprite" "${baresprite_first} ms" "bare SDL2 window's first frame: ${bare_first} ms" "$(ratio "$baresprite_first" "$bare_first")" "(the least a picture costs)"
row "the same, a bare window with the game's libraries, one sprite and one text" "${barelibs_first} ms" "bare SDL2 window's first frame: ${bare_first} ms" "$(ratio "$barelibs_first" "$bare_first")" "(the least the libraries cost)"
row "start to the first menu frame shown, against that window" "${menu_first} ms" "window with the game's libraries: ${barelibs_first} ms" "$(ratio "$menu_first" "$barelibs_first")" "(extra row)"
row "the same, process CPU (user + system)" "${menu_cpu} ms" "bare SDL2 window, one frame: ${bare_cpu} ms" "$(ratio "$menu_cpu" "$bare_cpu")" "(CPU beside the wall time)"
row "headless start to exit (\`--headless --frames 1\`)" "${headless_ms} ms" "SDL2 + Box2D, offscreen surface: ${offscreen_ms} ms" "$(ratio "$headless_ms" "$offscreen_ms")" "≤ 1.3"
row "the same, process CPU (user + system)" "${headless_cpu} ms" "SDL2 + Box2D, offscreen surface: ${offscreen_cpu} ms" "$(ratio "$headless_cpu" "$offscreen_cpu")" "(CPU beside the wall time)"
row "idle menu, windowed, process CPU per second (10 s, from 5 s after launch)" "${idle_game} ms/s" "bare SDL2 vsync window presenting every frame: ${idle_bare} ms/s" "$(ratio "$idle_game" "$idle_bare")" "≤ 2"
row "busiest stage frame with the rage glow showing, GL draw + present, process CPU" "${glowing_gl} ms" "300 blended 32×32 sprites: ${sprites_gl} ms" "$(ratio "$glowing_gl" "$sprites_gl")" "≤ 2"
row "the same frame, software renderer, instructions" "${glowing_instr} M" "300 blended 32×32 sprites: ${sprites_instr} M" "$(ratio "$glowing_instr" "$sprites_instr")" "≤ 3"
row "busiest stage frame of all (may be just before the glow), GL process CPU" "${busiest_gl} ms" "300 blended 32×32 sprites: ${sprites_gl} ms" "$(ratio "$busiest_gl" "$sprites_gl")" "(≤ 2)"
row "the same frame, software renderer, instructions" "${busiest_instr} M" "300 blended 32×32 sprites: ${sprites_instr} M" "$(ratio "$busiest_instr" "$sprites_instr")" "(≤ 3)"
row "peak memory, windowed menu (shown for 2 s)" "${held_mb} MB" "bare SDL2 window: ${bare_mb} MB" "$(ratio "$held_mb" "$bare_mb")" "≤ 1.15"
row "peak memory, a bare window that draws one blended 32×32 sprite" "${baresprite_mb} MB" "bare SDL2 window: ${bare_mb} MB" "$(ratio "$baresprite_mb" "$bare_mb")" "(the least a picture costs)"
row "peak memory, a bare window with the game's libraries, one sprite and one text" "${barelibs_mb} MB" "bare SDL2 window: ${bare_mb} MB" "$(ratio "$barelibs_mb" "$bare_mb")" "(the least the libraries cost)"
row "peak memory, windowed menu, against that window" "${held_mb} MB" "window with the game's libraries: ${barelibs_mb} MB" "$(ratio "$held_mb" "$barelibs_mb")" "(extra row)"
row "peak memory, windowed menu, first start ever" "${heldcold_mb} MB" "bare SDL2 window: ${bare_mb} MB" "$(ratio "$heldcold_mb" "$bare_mb")" "(not a goal)"
row "peak memory, headless Stage1 (3000 frames)" "${stage_mb} MB" "SDL2 + Box2D offscreen: ${offscreen_mb} MB" "$(ratio "$stage_mb" "$offscreen_mb")" "≤ 1.3"
row "shared libraries loaded, windowed" "$game_libs" "bare SDL2 window: $bare_libs" "$(ratio "$game_libs" "$bare_libs")" "fewer"
row "shared libraries loaded, headless" "$headless_libs" "SDL2 + Box2D offscreen: $offscreen_libs" "$(ratio "$headless_libs" "$offscreen_libs")" "fewer"
row "session play frames ($play_n), main-thread CPU: median / p99 / max" "$play_med / $play_p99 / $play_max ms" "a quarter of a 60 Hz frame: 4.17 ms" "$(ratio "$play_max" 4.1667) (max)" "max ≤ 1, $over over"
row "session scene-load frames ($loads), main-thread CPU, max" "$load_max ms" "8 ms" "$(ratio "$load_max" 8)" "≤ 1"
echo
echo "The session's slowest frames, main-thread CPU by phase (from --frame-stats):"
tail -n +2 "$work/frames.txt" | sort -t ' ' -k 4 -g -r | head -n 5 || true
