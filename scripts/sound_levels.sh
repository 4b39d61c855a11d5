#!/usr/bin/env bash
# Records what the sound device receives during a Stage1 session played by the autoplayer (SDL's
# disk audio driver writes every mixed block to a file, in real time) and reports the share of
# samples at full scale, the peak, and the loudness range.
#   usage: scripts/sound_levels.sh [path/to/skyblade] [seconds, default 22] [--format f32|s16]
# The mixer mixes in float stereo at 22050 Hz (f32); --format s16 reads a build that mixed in
# 16-bit integers. Needs Xvfb (scripts/setup.sh --e2e) unless a display is set: the game must run
# windowed to keep real time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/release/skyblade}
seconds=${2:-22}
format=f32
[[ ${3:-} == --format ]] && format=${4:?--format f32|s16}
[[ -x "$bin" ]] || { echo "sound_levels: $bin is not an executable (build it first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/skyblade-sound.XXXXXX")
xvfb_pid=""
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  # shellcheck source=tests/e2e/xvfb.sh
  source "$here/../tests/e2e/xvfb.sh"
  start_xvfb 600x1000x24 "$work/xvfb.log" || { echo "sound_levels: could not start Xvfb" >&2; exit 1; }
fi

frames=$((seconds * 60))
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
  "$bin" --scene Stage1 --autoplay --seed 1 --frames "$frames" --data-dir "$work/data" \
  --width 540 --height 960 --quiet

python3 - "$work/sound.raw" "$format" <<'PY'
import array, math, sys
path, fmt = sys.argv[1], sys.argv[2]
rate, channels = 22050, 2
data = open(path, "rb").read()
if fmt == "f32":
    a = array.array("f"); a.frombytes(data[: len(data) // 4 * 4])
    full = 32767 / 32768  # what a 16-bit device would turn into its largest value
    samples = [max(-1.0, min(1.0, x)) if math.isfinite(x) else 1.0 for x in a]
    at_full = sum(1 for x in a if not math.isfinite(x) or abs(x) >= full)
else:
    a = array.array("h"); a.frombytes(data[: len(data) // 2 * 2])
    samples = [x / 32768 for x in a]
    at_full = sum(1 for x in a if x >= 32767 or x <= -32767)
n = len(samples)
if n == 0:
    sys.exit("sound_levels: nothing was recorded")
peak = max(abs(x) for x in samples)
def db(x):
    return 20 * math.log10(x) if x > 0 else float("-inf")
# Short-term loudness: RMS of 0.4 s windows every 0.1 s (unweighted), silent windows left out;
# the range is the spread between the 10th and the 95th percentile, as in a loudness-range meter.
win, hop = int(0.4 * rate) * channels, int(0.1 * rate) * channels
levels = []
for start in range(0, n - win + 1, hop):
    chunk = samples[start : start + win]
    rms = math.sqrt(sum(x * x for x in chunk) / win)
    if rms > 10 ** (-70 / 20):
        levels.append(db(rms))
levels.sort()
pct = lambda p: levels[min(len(levels) - 1, int(p / 100 * len(levels)))]
total_rms = math.sqrt(sum(x * x for x in samples) / n)
print(f"recorded: {n / channels / rate:.1f} s, {n} samples ({fmt}, {channels} channels, {rate} Hz)")
print(f"at full scale: {at_full} samples, {100 * at_full / n:.4f} %")
print(f"peak: {db(peak):.2f} dBFS")
print(f"loudness: {db(total_rms):.1f} dBFS RMS overall")
if levels:
    print(f"loudness range: {pct(95) - pct(10):.1f} dB (short-term RMS from {pct(10):.1f} to {pct(95):.1f} dBFS, 10th-95th percentile)")
PY
