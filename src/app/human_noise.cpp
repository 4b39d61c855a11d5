#include "app/human_noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sky {
namespace {
std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Faster than anyone sees, recognises and taps; the normal part's left tail is cut there.
constexpr double kFastestReaction = 0.1;
}  // namespace

double HumanNoise::uniform() {
  return (static_cast<double>(splitMix(state_) >> 11) + 1) * 0x1.0p-53;
}

double HumanNoise::gaussian() {
  // Box-Muller on two uniforms in (0, 1].
  const double u = uniform(), v = uniform();
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
}

double HumanNoise::reaction(const SkillProfile& p, bool mayHesitate) {
  if (!p.drawsReaction()) return p.reactionTime;
  double t = p.reactionTime + p.reactionSpread * gaussian();
  if (p.reactionTail > 0) t -= p.reactionTail * std::log(uniform());
  if (mayHesitate && uniform() < p.hesitationChance)
    t += p.hesitationMin + (p.hesitationMax - p.hesitationMin) * uniform();
  return std::max(t, kFastestReaction);
}

}  // namespace sky
