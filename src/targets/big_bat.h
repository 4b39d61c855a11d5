#pragma once
// A heavier bat that takes two ("middleBat") or three ("bigBat") hits. Knives stick in it; after
// the first hit it turns mad and swings on its hinge; at its death it is flung, spins, falls and
// releases its coins.
#include "platform/core/behaviour.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/physics.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class Knife;

class BigBat final : public Behaviour {
 public:
  bool disappearBehavior = false;
  Sprite noKnifeDeathSprite;
  Sprite noKnifeDeathSpriteDown;
  Sprite noKnifeDeathSpriteMiddle1;
  Sprite noKnifeDeathSpriteMiddle2;
  Ref<Animator> animator;
  TemplateRef coin;
  AudioClip hitSound;
  TemplateRef floatingTextPrefab;
  ObjectRef coinHolder;
  /// Strength of the upward part of the fire-hit and death kicks (not the flying speed).
  float speed = 30;
  Ref<Rigidbody2D> rb2D;
  /// Seconds a struck target lights up.
  float hitFlashSeconds = 0;
  /// How far the view shakes when it dies, in world units.
  float killShake = 0;
  float killShakeSeconds = 0;  ///< seconds the kill shake lasts
  /// True for 0.5 s after a fire knife struck; meanwhile every knife is ignored.
  bool fireKnifeHit = false;
  int knifeHits = 0;
  int health = 3;  ///< knife hits it takes to die
  Color oldColor;
  bool colorChanged = false;
  Color rageColor;
  Vec2 colliderSize{};    ///< world units: the capsule the big bat takes when it dies
  Vec2 colliderOffset{};  ///< world units: that capsule's offset

  void start() override;
  void update() override;
  void onTriggerEnter(Collider2D& other) override;

  Sequence Appearance();
  Sequence DisappearBehavior();
  Sequence waitFireHitPass();
  Sequence NoKnifeDyingDown();
  Sequence ActivateCoinScript(ObjectRef releasedCoin);

  static void describe(Schema<BigBat>& s);

 private:
  void DeathFun(Collider2D& knifeCollider);
  void ShowFloatingText(GameObject& knifeObject);
  bool accepts(const Collider2D& other, const Knife* knife) const;
  void stickKnife(Knife& knife);
  void countHit(const Knife& knife);
  void die(const Knife& knife);
  void releaseCoins();
  bool isBigBat() const;
  bool isMiddleBat() const;
  void turnMad();
};

}  // namespace sky
