/*
 * Keeps a single decaying envelope instead of a list of shakes: kick folds what is left of the
 * running shake into a new one, and offset scales two sine waves by that envelope.
 */
#include "platform/core/camera_shake.h"

#include <algorithm>
#include <cmath>

namespace sky {

float CameraShake::amplitude(double now) const {
  if (amplitude_ <= 0 || seconds_ <= 0) return 0;
  const double u = (now - start_) / seconds_;
  if (u < 0 || u >= 1) return 0;
  // Squared falloff: halfway through, left is 0.5 and a quarter of the amplitude remains.
  const auto left = static_cast<float>(1 - u);
  return amplitude_ * left * left;
}

void CameraShake::kick(float amplitude, float seconds, double now) {
  if (!enabled || amplitude <= 0 || seconds <= 0) return;
  // Both leftovers must be read before start_ moves, since they are measured from the old start.
  const float left = this->amplitude(now);
  const float remaining = left > 0 ? static_cast<float>(start_ + seconds_ - now) : 0.0f;
  amplitude_ = std::min(maxAmplitude, left + amplitude);
  seconds_ = std::max(seconds, remaining);
  start_ = now;
  ++kicks_;
}

Vec2 CameraShake::offset(double now) const {
  const float a = amplitude(now);
  if (a <= 0) return {};
  // Two unrelated frequencies: the view wobbles in both axes without a visible pattern.
  const double t = now - start_;
  constexpr double kTwoPi = 6.283185307179586;
  return {a * static_cast<float>(std::sin(kTwoPi * 23.0 * t + 0.5)),
          a * static_cast<float>(std::sin(kTwoPi * 29.0 * t + 2.1))};
}

}  // namespace sky
