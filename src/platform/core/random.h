#pragma once
// The one seedable random source of the game.
#include <cstdint>

namespace sky {

/// The seed the source has at process start.
inline constexpr std::uint64_t kProcessStartSeed = 20190808;

void seedRandom(std::uint64_t seed);
/// Uniform whole number in [minInclusive, maxExclusive); returns min when the range is empty.
int randomRange(int minInclusive, int maxExclusive);
/// Uniform float in [min, max], both ends included.
float randomRange(float minInclusive, float maxInclusive);

}  // namespace sky
