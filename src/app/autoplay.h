#pragma once
// Plays by itself: taps under the target it can hit soonest, leading moving targets, and keeps
// its knives away from pigeons. Benchmarks and soak runs use it.
#include <cstdint>
#include <unordered_map>

#include "platform/headless.h"

namespace sky {

class Autoplayer {
 public:
  explicit Autoplayer(Engine& engine) : engine_(engine) {}
  /// Looks at the scene and maybe schedules a tap for the coming frame.
  void beforeFrame(HeadlessDriver& driver);
  int taps() const { return taps_; }

 private:
  struct Track {
    Vec3 last;
    Vec3 velocity;
    std::uint64_t frame;
  };
  Engine& engine_;
  std::unordered_map<std::uint64_t, Track> tracks_;
  double nextTapTime_ = 0;
  int taps_ = 0;
};

}  // namespace sky
