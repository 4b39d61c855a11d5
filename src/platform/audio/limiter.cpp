/*
 * Scales each frame by one gain shared by its channels, which keeps the stereo balance. The gain
 * drops at once on a peak and creeps back towards 1, carried in reduction_ between calls.
 */
#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace sky {

Limiter::Limiter(int channels, int sampleRate, LimiterSettings settings)
    : channels_(std::max(1, channels)), settings_(settings) {
  const float frames = std::max(1.0f, settings_.releaseSeconds * static_cast<float>(sampleRate));
  // With 0.15 s at 22050 Hz this is about 0.0003 of the remaining gap per frame.
  recovery_ = 1.0f - std::exp(-1.0f / frames);
}

void Limiter::process(float* samples, std::size_t frames) {
  const auto n = static_cast<std::size_t>(channels_);
  const float ceiling = settings_.ceiling;
  for (std::size_t f = 0; f < frames; ++f) {
    float* frame = samples + f * n;
    float peak = 0;
    for (std::size_t c = 0; c < n; ++c) {
      float& s = frame[c];
      if (!std::isfinite(s)) s = 0;  // a broken sample must not poison the gain
      s *= settings_.inputGain;
      peak = std::max(peak, std::fabs(s));
    }
    // A peak of 3.2 under a ceiling of 0.89 needs a gain of about 0.28.
    const float needed = peak > ceiling ? ceiling / peak : 1.0f;
    reduction_ = std::min(needed, reduction_ + (1.0f - reduction_) * recovery_);
    for (std::size_t c = 0; c < n; ++c)
      frame[c] = std::clamp(frame[c] * reduction_, -ceiling, ceiling);
  }
}

}  // namespace sky
