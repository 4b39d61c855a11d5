#pragma once
// The target that must not be hit: a rising knife that strikes it kills it, fails the stage and
// ends the rage streak.
#include "platform/core/behaviour.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/physics.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class Knife;

class Pigeon final : public Behaviour {
 public:
  Sprite pigeonDead;
  Sprite pigeonDeadDown;
  Sprite pigeonDeadMiddle1;
  Sprite pigeonDeadMiddle2;
  Ref<Animator> animator;
  AudioClip hitSound;
  /// Seconds the struck pigeon lights up.
  float hitFlashSeconds = 0;
  /// Strength of the upward part of the hit kick (not the flying speed).
  float speed = 30;
  Ref<Rigidbody2D> rb2D;
  ObjectRef background;
  ObjectRef rageTint;  ///< the stage background, tinted by the streak (may be missing)
  ObjectRef fire;
  bool colorChanged = false;
  Color rageColor;

  void start() override;
  void update() override;
  void onTriggerEnter(Collider2D& other) override;

  Sequence Appearance();
  Sequence EndRage();
  Sequence NoKnifeDyingDown();

  static void describe(Schema<Pigeon>& s);

 private:
  bool accepts(const Collider2D& other, const Knife* knife) const;
  void catchKnife(Knife& knife);
  void takeKnife(Knife& knife);
};

}  // namespace sky
