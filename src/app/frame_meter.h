#pragma once
// The game's own measure of each shown frame: main-thread CPU time from the start of the frame
// (events) to the end of its present, and whether a scene was loaded in it. A soak run writes
// the summary; scripts/bench.sh reads it.
#include <cstdint>
#include <string>
#include <vector>

namespace sky {

/// CPU seconds used by the calling thread so far (wall time where the system has no such clock).
double threadCpuSeconds();

struct FrameSample {
  float cpuMs = 0;         ///< main-thread CPU of the frame, milliseconds
  bool sceneLoad = false;  ///< a scene was loaded (built and prepared) in this frame
};

/// Medians and extremes of a run's frames, play frames and scene-load frames apart (ms).
struct FrameSummary {
  std::size_t playFrames = 0, loadFrames = 0;
  double playMedianMs = 0, playP99Ms = 0, playMaxMs = 0;
  double loadMaxMs = 0;
  /// Play frames above `budgetMs` (see summarize).
  std::size_t playOverBudget = 0;
};

/// `budgetMs`: the play-frame budget counted in playOverBudget.
FrameSummary summarize(const std::vector<FrameSample>& samples, double budgetMs);
/// One line: "frames: play N median X p99 Y max Z over-budget K; scene loads M max W" (ms).
std::string formatSummary(const FrameSummary& s);

/// Keeps one sample per frame only while `recording` (a --frame-stats run): a whole session's
/// samples would otherwise grow for as long as the game is played.
class FrameMeter {
 public:
  bool recording = false;
  void begin() {
    if (recording) start_ = threadCpuSeconds();
  }
  void end(bool sceneLoad) {
    if (!recording) return;
    samples_.push_back({static_cast<float>((threadCpuSeconds() - start_) * 1000), sceneLoad});
  }
  const std::vector<FrameSample>& samples() const { return samples_; }

 private:
  double start_ = 0;
  std::vector<FrameSample> samples_;
};

}  // namespace sky
