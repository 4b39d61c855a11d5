#include "platform/core/random.h"

namespace sky {
namespace {
RandomStream& rng() {
  static RandomStream r(kProcessStartSeed);
  return r;
}
}  // namespace

int RandomStream::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Plain modulo of a 64-bit draw: the bias is far below anything a player could notice, and it
  // keeps replays identical across standard libraries (unlike uniform_int_distribution).
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  return lo + static_cast<int>(next() % span);
}

float RandomStream::range(float lo, float hi) {
  // 24 bits of a draw mapped onto [0, 1] inclusive.
  double u = static_cast<double>(next() >> 40) / static_cast<double>((1u << 24) - 1);
  return static_cast<float>(lo + (hi - lo) * u);
}

double RandomStream::unit() {
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::uint64_t mixSeed(std::uint64_t a, std::uint64_t b) {
  auto step = [](std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  };
  return step(step(a) ^ b);
}

void seedRandom(std::uint64_t seed) {
  rng().seed(seed);
}

int randomRange(int lo, int hi) {
  return rng().range(lo, hi);
}

float randomRange(float lo, float hi) {
  return rng().range(lo, hi);
}

}  // namespace sky
