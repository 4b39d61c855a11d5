#pragma once
// The game's own measure of each shown frame: main-thread CPU time from the start of the frame
// (events) to the end of its present, and whether a scene was loaded in it. A soak run writes
// the summary and, for the frames over budget, what they spent their time on; scripts/bench.sh
// reads the summary line.
#include <array>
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

/// The parts of a shown frame, in the order they run.
enum class FramePhase { Events, Steps, Draw, Present };
inline constexpr std::size_t kFramePhases = 4;

/// A frame over its budget and where its time went.
struct SlowFrame {
  std::uint64_t index = 0;  ///< shown frames before it
  FrameSample sample;
  std::array<float, kFramePhases> phaseMs{};  ///< main-thread CPU per phase (ms)
  std::string note;                           ///< what else the caller saw (scene, work done)
};

/// "frame N load|play X ms: events A steps B draw C present D; note" (ms).
std::string formatSlowFrame(const SlowFrame& f);

/// Keeps one sample per frame only while `recording` (a --frame-stats run): a whole session's
/// samples would otherwise grow for as long as the game is played.
class FrameMeter {
 public:
  bool recording = false;
  /// A play frame above this (ms), and every scene-load frame, is kept with its phases.
  double budgetMs = 1000.0 / 60.0 / 4.0;
  /// The most slow frames kept (the first ones).
  std::size_t slowFramesKept = 200;

  void begin() {
    if (!recording) return;
    start_ = last_ = threadCpuSeconds();
    phases_ = {};
  }
  /// The phase that just ended.
  void mark(FramePhase p) {
    if (!recording) return;
    double now = threadCpuSeconds();
    phases_[static_cast<std::size_t>(p)] += static_cast<float>((now - last_) * 1000);
    last_ = now;
  }
  /// `note` is asked for only when the frame is kept as a slow frame.
  template <class Note>
  void end(bool sceneLoad, Note&& note) {
    if (!recording) return;
    FrameSample s{static_cast<float>((threadCpuSeconds() - start_) * 1000), sceneLoad};
    if ((sceneLoad || s.cpuMs > budgetMs) && slow_.size() < slowFramesKept)
      slow_.push_back({samples_.size(), s, phases_, note()});
    samples_.push_back(s);
  }
  void end(bool sceneLoad) {
    end(sceneLoad, [] { return std::string{}; });
  }
  const std::vector<FrameSample>& samples() const { return samples_; }
  const std::vector<SlowFrame>& slowFrames() const { return slow_; }

 private:
  double start_ = 0, last_ = 0;
  std::array<float, kFramePhases> phases_{};
  std::vector<FrameSample> samples_;
  std::vector<SlowFrame> slow_;
};

}  // namespace sky
