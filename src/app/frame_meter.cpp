/*
 * Reads the clock behind the frame times and turns recorded frames into report lines. FrameMeter
 * subtracts readings of threadCpuSeconds(), so their origin doesn't matter. Its samples go through
 * summarize(), which reads every figure off sorted copies, and formatSummary() prints the result.
 * Slow frames take their own path, through formatSlowFrame().
 */
#include "app/frame_meter.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace sky {

double threadCpuSeconds() {
  timespec t{};
#ifdef CLOCK_THREAD_CPUTIME_ID
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
  // Reached when the thread clock is not defined or its call fails. This clock also counts time
  // spent waiting.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

namespace {
// The value below which a share `q` of the sorted values lies (nearest rank).
double quantile(const std::vector<double>& sorted, double q) {
  // Without this check, size() - 1 would wrap around on an empty list.
  if (sorted.empty()) return 0;
  // Adding 0.5 before the cut rounds to the nearest rank. Two values give a median rank of 0.5 +
  // 0.5 = 1, the upper one; up to 50 values, the 0.99 rank is the last.
  auto rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(rank, sorted.size() - 1)];
}
}  // namespace

FrameSummary summarize(const std::vector<FrameSample>& samples, double budgetMs) {
  std::vector<double> play, load;
  for (const FrameSample& s : samples) (s.sceneLoad ? load : play).push_back(s.cpuMs);
  std::sort(play.begin(), play.end());
  std::sort(load.begin(), load.end());
  FrameSummary out;
  out.playFrames = play.size();
  out.loadFrames = load.size();
  out.playMedianMs = quantile(play, 0.5);
  out.playP99Ms = quantile(play, 0.99);
  out.playMaxMs = play.empty() ? 0 : play.back();
  out.loadMaxMs = load.empty() ? 0 : load.back();
  // upper_bound skips values equal to the budget: with 4 and 4.5 against 4.0, one frame counts as
  // over.
  out.playOverBudget =
      static_cast<std::size_t>(play.end() - std::upper_bound(play.begin(), play.end(), budgetMs));
  return out;
}

std::string formatSummary(const FrameSummary& s) {
  char line[256];
  std::snprintf(line, sizeof line,
                "frames: play %zu median %.3f p99 %.3f max %.3f over-budget %zu; scene loads %zu "
                "max %.3f",
                s.playFrames, s.playMedianMs, s.playP99Ms, s.playMaxMs, s.playOverBudget,
                s.loadFrames, s.loadMaxMs);
  return line;
}

std::string formatSlowFrame(const SlowFrame& f) {
  char line[160];
  std::snprintf(line, sizeof line,
                "frame %llu %s %.3f ms: events %.3f steps %.3f draw %.3f present %.3f",
                static_cast<unsigned long long>(f.index), f.sample.sceneLoad ? "load" : "play",
                f.sample.cpuMs, f.phaseMs[0], f.phaseMs[1], f.phaseMs[2], f.phaseMs[3]);
  // The note is appended outside the fixed buffer, so its length is not cut by it.
  return f.note.empty() ? std::string(line) : std::string(line) + "; " + f.note;
}

}  // namespace sky
