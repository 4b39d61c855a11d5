#pragma once
// Which of the frames the display offers the game steps and draws. Every one, except in a scene
// with an IdleFrameRate that nobody has touched for its while (then at that rate), and while the
// engine is paused (then only the first: the picture on screen does not change). A skipped
// frame's game time is not lost: the next drawn frame steps it.
#include <algorithm>
#include <cstdint>

namespace sky {

class Engine;

class FramePacer {
 public:
  /// True when the frame offered at `now` (seconds of a steady clock) is to be stepped and
  /// drawn. Call once per offered frame, after the frame's input was fed in.
  bool due(const Engine& engine, double now);
  /// Seconds from `now` until a frame is due if no input comes (0: the next offered frame).
  double waitFor(double now) const;
  /// Drawing at the scene's lowered rate.
  bool idle() const { return idle_; }
  /// The most game time one drawn frame should step to catch up: `normal` seconds, or at the
  /// idle rate one idle interval and a step more, so that a slow rate does not slow the game.
  double catchUpSeconds(double normal, double step) const {
    return idle_ ? std::max(normal, 1.0 / rate_ + step) : normal;
  }

 private:
  std::uint64_t sceneLoads_ = ~std::uint64_t{0};
  std::uint64_t inputEvents_ = 0;
  float rate_ = 0, after_ = 0;  ///< the scene's IdleFrameRate (rate 0: none)
  double lastInput_ = 0, lastDrawn_ = 0;
  bool idle_ = false, paused_ = false;
};

}  // namespace sky
