#include "platform/core/random.h"

#include <random>

namespace sky {
namespace {
std::mt19937_64& rng() {
  static std::mt19937_64 r(kProcessStartSeed);
  return r;
}
}  // namespace

void seedRandom(std::uint64_t seed) {
  rng().seed(seed);
}

int randomRange(int lo, int hi) {
  if (hi <= lo) return lo;
  // Plain modulo of a 64-bit draw: the bias is far below anything a player could notice, and it
  // keeps replays identical across standard libraries (unlike uniform_int_distribution).
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  return lo + static_cast<int>(rng()() % span);
}

float randomRange(float lo, float hi) {
  // 24 bits of a draw mapped onto [0, 1] inclusive.
  double u = static_cast<double>(rng()() >> 40) / static_cast<double>((1u << 24) - 1);
  return static_cast<float>(lo + (hi - lo) * u);
}

}  // namespace sky
