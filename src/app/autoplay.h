#pragma once
// Plays by itself: it predicts where each target will fly (by running its path follower ahead),
// taps under the target its knife can reach soonest, and never throws where a pigeon would be in
// the knife's way. Benchmarks and soak runs use it.
#include <cstdint>
#include <unordered_map>

#include "platform/core/headless.h"

namespace sky {

class Autoplayer {
 public:
  explicit Autoplayer(Engine& engine) : engine_(engine) {}
  /// Looks at the scene and maybe schedules a tap for the coming frame.
  void beforeFrame(HeadlessDriver& driver);
  int taps() const { return taps_; }

 private:
  Engine& engine_;
  std::unordered_map<std::uint64_t, double> claimedUntil_;  ///< targets a knife is already on
  double nextTapTime_ = 0;
  int taps_ = 0;
};

}  // namespace sky
