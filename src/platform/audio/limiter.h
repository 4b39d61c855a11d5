#pragma once
// The master bus: every mixed block passes through here before it reaches the device. A little
// headroom first, then a peak limiter, so clips that pile up (hits, coins, a stinger over the
// rage drone) are turned down together instead of clipping.
#include <cstddef>

namespace sky {

struct LimiterSettings {
  /// Gain applied to the mix before limiting (linear; 0.8 is about -2 dB of headroom).
  float inputGain = 0.8f;
  /// The largest magnitude that leaves the limiter, as a fraction of full scale (-1 dBFS).
  float ceiling = 0.89f;
  /// Time constant, in seconds, of the gain's recovery once the peaks have passed.
  float releaseSeconds = 0.15f;
};

/// A stereo-linked peak limiter with instant attack: a frame whose loudest channel would pass
/// the ceiling is scaled to it, and the gain then recovers smoothly.
class Limiter {
 public:
  Limiter(int channels, int sampleRate, LimiterSettings settings = {});

  /// Limits `frames` interleaved frames of float samples in place.
  void process(float* samples, std::size_t frames);
  /// The gain reduction in force after the last frame (1: none).
  float reduction() const { return reduction_; }
  const LimiterSettings& settings() const { return settings_; }

 private:
  int channels_;
  LimiterSettings settings_;
  float recovery_;  ///< per-frame share of the way back to no reduction
  float reduction_ = 1;
};

}  // namespace sky
