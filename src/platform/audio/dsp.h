#pragma once
// Small building blocks for the synthesiser: oscillators, envelopes, filters and mixing, all on
// float buffers at one fixed rate.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sky::sound {

constexpr int kRate = 22050;
constexpr float kTwoPi = 6.28318530718f;
using Buffer = std::vector<float>;

inline std::size_t samplesFor(float seconds) {
  return static_cast<std::size_t>(seconds * static_cast<float>(kRate) + 0.5f);
}
inline float timeOf(std::size_t i) {
  return static_cast<float>(i) / static_cast<float>(kRate);
}
inline float midiHz(float note) {
  return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

/// Seeded white noise in [-1, 1].
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;
  }
  float uniform(float lo, float hi) { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }

 private:
  std::uint32_t state_;
};

/// Attack to 1, then exponential decay with time constant `tau`.
inline float pluck(float t, float attack, float tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

/// Linear attack, hold, linear release over `length` seconds; 0 outside.
inline float gate(float t, float attack, float release, float length) {
  if (t < 0 || t > length) return 0;
  float g = 1;
  if (t < attack) g = t / attack;
  if (t > length - release) g = std::fmin(g, (length - t) / release);
  return g;
}

/// Trapezoidal state-variable filter (stable at any cutoff); read low, band or high after
/// each step.
struct Svf {
  float low = 0, band = 0, high = 0;
  void step(float in, float cutoffHz, float q) {
    const float g = std::tan(3.14159265f * std::fmin(cutoffHz, kRate * 0.45f) / kRate);
    const float k = 1.0f / q;
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float v3 = in - ic2_;
    const float v1 = a1 * ic1_ + g * a1 * v3;
    const float v2 = ic2_ + g * v1;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    low = v2;
    band = v1;
    high = in - k * v1 - v2;
  }

 private:
  float ic1_ = 0, ic2_ = 0;
};

/// One-pole low-pass at a fixed cutoff.
class OnePole {
 public:
  explicit OnePole(float cutoffHz) : a_(1.0f - std::exp(-kTwoPi * cutoffHz / kRate)) {}
  float step(float in) {
    y_ += a_ * (in - y_);
    return y_;
  }

 private:
  float a_, y_ = 0;
};

/// Band-limited sawtooth-like tone from its first harmonics (sin kx by recurrence).
inline float softSaw(float phase, int harmonics) {
  const float s1 = std::sin(phase), c2 = 2 * std::cos(phase);
  float prev = 0, cur = s1, sum = 0;
  for (int k = 1; k <= harmonics; ++k) {
    sum += cur / static_cast<float>(k);
    const float next = c2 * cur - prev;
    prev = cur;
    cur = next;
  }
  return sum * 0.6f;
}

/// The same six-harmonic soft saw from a table; `cycles` is the phase in turns (any value).
inline float softSawTurns(float cycles) {
  constexpr int kSize = 2048;
  static const std::vector<float> table = [] {
    std::vector<float> t(kSize + 1);
    for (int i = 0; i <= kSize; ++i)
      t[static_cast<std::size_t>(i)] = softSaw(kTwoPi * static_cast<float>(i) / kSize, 6);
    return t;
  }();
  const float x = (cycles - std::floor(cycles)) * kSize;
  const auto i = static_cast<std::size_t>(x);
  const float f = x - static_cast<float>(i);
  return table[i] + (table[i + 1] - table[i]) * f;
}

/// Adds `src` into `dst` from `offset`, growing `dst` when needed.
inline void mixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain = 1.0f) {
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (std::size_t i = 0; i < src.size(); ++i) dst[offset + i] += src[i] * gain;
}

/// Adds `src` into the loop `dst` from `offset`, wrapping around its end.
inline void mixLooped(Buffer& dst, const Buffer& src, std::size_t offset, float gain = 1.0f) {
  const std::size_t n = dst.size();
  for (std::size_t i = 0; i < src.size(); ++i) dst[(offset + i) % n] += src[i] * gain;
}

}  // namespace sky::sound
