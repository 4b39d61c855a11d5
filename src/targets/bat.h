#pragma once
// The common target of a stage: pops in, flies its path, dies at one rising knife, scores,
// drops five coins and falls out of the play.
#include "platform/core/behaviour.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/physics.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class Knife;

class Bat final : public Behaviour {
 public:
  bool disappearBehavior = false;
  Sprite noKnifeDeathSprite;
  Sprite noKnifeDeathSpriteDown;
  Sprite noKnifeDeathSpriteMiddle1;
  Sprite noKnifeDeathSpriteMiddle2;
  Ref<Animator> animator;
  TemplateRef coin;
  TemplateRef floatingTextPrefab;
  ObjectRef coinHolder;
  AudioClip hitSound;
  /// Strength of the upward part of the hit kick (the flying speed is the path follower's).
  float speed = 30;
  Ref<Rigidbody2D> rb2D;
  /// Seconds a struck target lights up.
  float hitFlashSeconds = 0;
  /// How far the view shakes when it dies, in world units.
  float killShake = 0;
  float killShakeSeconds = 0;  ///< seconds the kill shake lasts
  Vec2 colliderSize{};         ///< world units: the capsule the bat takes when a knife kills it
  Vec2 colliderOffset{};       ///< world units: that capsule's offset
  bool colorChanged = false;
  Color rageColor;
  Color idleColor;

  void start() override;
  void update() override;
  void onTriggerEnter(Collider2D& other) override;

  Sequence Appearance();
  Sequence DisappearBehavior();
  Sequence NoKnifeDyingDown();
  Sequence knifeCollider(Ref<Collider2D> knifeBox);
  Sequence ActivateCoinScript(ObjectRef releasedCoin);

  static void describe(Schema<Bat>& s);

 private:
  void ShowFloatingText(GameObject& knifeObject);
  bool accepts(const Collider2D& other, const Knife* knife) const;
  void reactToHit(Knife& knife);
  void fitKnifeCollider(Knife& knife);
  void setKnifeInBat(Knife& knife);
  void dropOutOfPath();
  void takeKnife(Knife& knife);
  void startDying(Collider2D& knifeBox);
  void releaseCoins();
};

}  // namespace sky
