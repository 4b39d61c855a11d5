#pragma once
// The autoplayer's own random source and the draws that make it play like a person: the same
// numbers on every platform for the same seed, apart from the game's random source.
#include <cstdint>

#include "app/skill_profile.h"

namespace sky {

class HumanNoise {
 public:
  explicit HumanNoise(std::uint64_t seed) : state_(seed ^ 0x5EEDB07ull) {}
  double uniform();   ///< in (0, 1]
  double gaussian();  ///< standard normal
  /// A reaction time of `p` to a target that has just shown: its fixed reaction for a profile
  /// that draws none; else an ex-Gaussian draw (at least 0.1 s) with, now and then, a
  /// hesitation on top (when `mayHesitate`).
  double reaction(const SkillProfile& p, bool mayHesitate = true);

 private:
  std::uint64_t state_;
};

}  // namespace sky
