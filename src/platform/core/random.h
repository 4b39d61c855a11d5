#pragma once
// The one seedable random source of the game, and streams of the same recipe that content
// generators own, so that laying out a map never moves the game's source.
#include <cstdint>
#include <random>

namespace sky {

/// The seed the source has at process start.
inline constexpr std::uint64_t kProcessStartSeed = 20190808;

/// A seeded stream of draws. Its outputs are fixed by the seed alone in every build: the engine
/// is mt19937_64 (bit-exact by the C++ standard) and the mappings below use integer and
/// correctly-rounded arithmetic only, never the standard library's distributions.
class RandomStream {
 public:
  explicit RandomStream(std::uint64_t seed) : engine_(seed) {}
  void seed(std::uint64_t seed) { engine_.seed(seed); }
  std::uint64_t next() { return engine_(); }
  /// Uniform whole number in [minInclusive, maxExclusive); min when the range is empty.
  int range(int minInclusive, int maxExclusive);
  /// Uniform float in [min, max], both ends included (24 bits of a draw).
  float range(float minInclusive, float maxInclusive);
  /// Uniform double in [0, 1) (53 bits of a draw).
  double unit();
  /// Uniform double in [min, max).
  double uniform(double min, double max) { return min + (max - min) * unit(); }

 private:
  std::mt19937_64 engine_;
};

/// Mixes numbers into one well-spread 64-bit seed (splitmix64 steps), the same in every build.
std::uint64_t mixSeed(std::uint64_t a, std::uint64_t b);

void seedRandom(std::uint64_t seed);
/// Uniform whole number in [minInclusive, maxExclusive); returns min when the range is empty.
int randomRange(int minInclusive, int maxExclusive);
/// Uniform float in [min, max], both ends included.
float randomRange(float minInclusive, float maxInclusive);

}  // namespace sky
