// Seeded randomness and value noise for the painters.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/paint/draw.h"
#include "platform/paint/pixel_ops.h"

namespace sky::art {
using namespace pixel;

namespace {

// The shifts and odd multipliers are all reversible, so different inputs never share a hash; 0
// stays 0.
std::uint32_t hash32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

float lattice1(int i, std::uint32_t seed) {
  // Keeps 24 bits, which a float holds exactly, and divides by 2^24 - 1 so both 0 and 1 can occur.
  return static_cast<float>(hash32(static_cast<std::uint32_t>(i) * 0x9E3779B1u ^ seed) >> 8) /
         16777215.0f;
}

float lattice2(int i, int j, std::uint32_t seed) {
  // Separate multipliers for i and j keep (1, 2) and (2, 1) from hashing alike, which would mirror
  // the noise across the diagonal.
  std::uint32_t h = hash32(static_cast<std::uint32_t>(i) * 0x8da6b343u ^
                           static_cast<std::uint32_t>(j) * 0xd8163841u ^ seed);
  return static_cast<float>(h >> 8) / 16777215.0f;
}

float fade(float t) {
  // The slope is zero at 0 and 1, so neighbouring cells join without a crease.
  return t * t * (3 - 2 * t);
}

}  // namespace

std::uint32_t Rng::next() {
  // The odd step takes the state through all 2^64 values before it repeats; the mixing below
  // shapes only the output.
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

float Rng::uniform(float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(next() >> 8) / 16777216.0f;
}

int Rng::below(int n) {
  // The early 0 avoids a modulo by zero and does not advance the sequence.
  return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n));
}

float noise1(float x, std::uint32_t seed) {
  // Floor rather than a bare cast keeps negatives right: -0.25 lies in cell -1 at offset 0.75.
  const float fl = std::floor(x);
  const int i = static_cast<int>(fl);
  return lattice1(i, seed) + (lattice1(i + 1, seed) - lattice1(i, seed)) * fade(x - fl);
}

float noise2(float x, float y, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int i = static_cast<int>(fx), j = static_cast<int>(fy);
  const float u = fade(x - fx), v = fade(y - fy);
  const float a = lattice2(i, j, seed), b = lattice2(i + 1, j, seed);
  const float cc = lattice2(i, j + 1, seed), d = lattice2(i + 1, j + 1, seed);
  return (a + (b - a) * u) + ((cc + (d - cc) * u) - (a + (b - a) * u)) * v;
}

float fbm1(float x, std::uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise1(x, seed + static_cast<std::uint32_t>(o) * 1013u);
    norm += amp;
    amp *= 0.5f;
    // A factor of exactly 2 would put whole x on lattice points in every octave.
    x *= 2.03f;
  }
  // Dividing by the summed weights (0.875 for three octaves) keeps the result in [0, 1]; octaves
  // must be at least 1.
  return sum / norm;
}

float fbm2(float x, float y, std::uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise2(x, y, seed + static_cast<std::uint32_t>(o) * 1013u);
    norm += amp;
    amp *= 0.5f;
    x *= 2.03f;
    y *= 2.03f;
  }
  return sum / norm;
}

float smoothstep(float e0, float e1, float x) {
  // The edges must differ; e0 above e1 gives a falling ramp.
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

}  // namespace sky::art
