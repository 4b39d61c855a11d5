#pragma once
// A purely visual shake of the world view. The renderer offsets the camera by offset(now) when
// it draws; screen-to-world conversions (taps, knife spawns, coin flights) never see it, so the
// shake changes nothing in play and replays stay exact.
#include "platform/core/math.h"

namespace sky {

class CameraShake {
 public:
  /// False: kicks are ignored (the player asked for reduced motion).
  bool enabled = true;
  /// The strongest shake, in world units, however many kicks pile up.
  float maxAmplitude = 0.08f;

  /// Starts a shake of `amplitude` world units fading out over `seconds`. A kick during a shake
  /// adds to what is left of it, so kills in quick succession shake harder.
  void kick(float amplitude, float seconds, double now);
  /// The camera's displacement at game time `now`, in world units.
  Vec2 offset(double now) const;
  /// The envelope at `now`: how far the view may be displaced, in world units.
  float amplitude(double now) const;
  void stop() { amplitude_ = 0; }
  /// Kicks that shook the view since start-up.
  int kicks() const { return kicks_; }

 private:
  int kicks_ = 0;
  double start_ = 0;
  float seconds_ = 0;
  float amplitude_ = 0;
};

}  // namespace sky
