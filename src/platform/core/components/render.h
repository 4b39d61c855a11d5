#pragma once
// World-space drawing components: sprites, world texts, trails and particle effects.
#include <string>
#include <vector>

#include "platform/core/components/handle.h"
#include "platform/data/schema.h"

namespace sky {

/// Draws a sprite at its object's transform. Shown while enabled.
class SpriteRenderer final : public Component {
 public:
  Sprite sprite;
  Color color;
  int sortingOrder = 0;
  bool flipX = false;
  /// Lights the sprite up white for `seconds` from game time `now`, fading out; drawing only.
  void flash(double now, float seconds);
  /// How much white is added at `now`: 1 at the flash, 0 once it is over.
  float flashAmount(double now) const;
  static void describe(Schema<SpriteRenderer>& s);

 private:
  double flashStart_ = 0;
  float flashSeconds_ = 0;
};

/// A text drawn in the world (not on the UI canvas), such as a floating score.
class TextMesh final : public Component {
 public:
  std::string text;
  Color color;
  int sortingOrder = 0;
  float fontSize = 0.5f;  ///< letter height in world units
  bool bold = true;
  /// Drawn shifted inward where it would run past the screen's edge (where it stands is kept).
  bool keepOnScreen = false;
  static void describe(Schema<TextMesh>& s);
};

/// A fading ribbon behind a moving object. Emits while enabled.
class TrailRenderer final : public Component {
 public:
  float time = 0.25f;   ///< seconds a point lives
  float width = 0.25f;  ///< world units across at the head
  Color color{1, 0.6f, 0.1f, 1};
  Color endColor{1, 0.1f, 0, 0};
  int sortingOrder = 0;
  struct Point {
    Vec3 position;
    double born;
  };
  std::vector<Point> points;  ///< kept by the effects system
  static void describe(Schema<TrailRenderer>& s);
};

/// A burst or stream of small sprites.
class ParticleSystem final : public Component {
 public:
  Sprite sprite;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  int burstCount = 12;     ///< particles emitted at play()
  float emissionRate = 0;  ///< particles per second while playing (0: burst only)
  float duration = 0.5f;   ///< seconds of emission for a stream
  bool loop = false;
  bool playOnAwake = true;
  float lifetime = 0.6f;                    ///< seconds a particle lives
  float speedMin = 0.5f, speedMax = 2.0f;   ///< world units per second at birth
  float sizeStart = 0.3f, sizeEnd = 0.05f;  ///< world units across, at birth and at death
  float gravity = 0;                        ///< world units per second squared, downward
  float spreadDegrees = 360;                ///< cone around the up direction
  int sortingOrder = 5;
  bool worldSpace = true;

  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  int playCount() const { return playCount_; }

  struct Particle {
    Vec3 position, velocity;
    float age, life;
  };
  std::vector<Particle> particles;  ///< kept by the effects system
  double emitAccumulator = 0;
  double playTime = 0;
  bool pendingBurst = false;
  static void describe(Schema<ParticleSystem>& s);

 private:
  bool playing_ = false;
  int playCount_ = 0;
};

}  // namespace sky
