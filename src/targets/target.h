#pragma once
// A target of a stage: pops in, flies its path, takes the rage tint, and reacts to a rising
// knife by the rule its template gives. Bat, MiddleBat, BigBat and Pigeon are templates of it:
// - a light target (the bat) dies at one knife, which may fly on into a second;
// - a heavy one (`heavy`: the big bats) keeps the knives stuck in it, takes `health` hits
//   (a fire hit counts two), turns mad and swings on its hinge at the first;
// - a wrong one (`wrongHit`: the pigeon) must not be hit: a strike fails the stage and ends the
//   rage streak.
// A killed target pays `reward` and `coins`, and may leave `splitInto` behind, which are
// targets of the phase too.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/physics.h"
#include "platform/core/math.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class Knife;

class Target final : public Behaviour {
 public:
  // ---- The hit rule (authored in the template).
  bool heavy = false;     ///< knives stick in it and it takes `health` hits
  bool wrongHit = false;  ///< a hit is a wrong hit: it fails the stage
  bool counted = true;    ///< one of the phase's targets (batCount, batInstantDeath)
  int health = 1;         ///< knife hits it takes to die (heavy targets)
  int reward = 10;        ///< score of its kill, shown as floating text
  int coins = 0;          ///< coins released at its death
  float coinSpread = 0;   ///< world units: how far from it each coin may land, each way
  /// World units per second of a fire knife carrying it off as its first target.
  float fireCarrySpeed = 18;
  float fireKickBase = 10;   ///< the upward base of a heavy target's fire-hit kick
  bool madOnFireHit = true;  ///< a fire hit that does not kill it turns it mad
  bool hurtTinted = false;   ///< one hit from death it takes `hurtTint`
  Color hurtTint{0.9811321f, 0.6710573f, 0.6710573f, 1};
  /// The colour while rage is off; alpha 0: the colour it was authored with.
  Color calmColor{0, 0, 0, 0};
  /// Targets left where it dies, on its path and among its phase's targets, `splitSpread` world
  /// units apart in x.
  std::vector<TemplateRef> splitInto;
  float splitSpread = 0.4f;

  // ---- Look and sound.
  bool disappearBehavior = false;
  Sprite noKnifeDeathSprite;
  Sprite noKnifeDeathSpriteDown;
  Sprite noKnifeDeathSpriteMiddle1;
  Sprite noKnifeDeathSpriteMiddle2;
  Ref<Animator> animator;
  TemplateRef coin;
  TemplateRef floatingTextPrefab;
  AudioClip hitSound;
  Color rageColor;
  /// Seconds a struck target lights up.
  float hitFlashSeconds = 0;
  /// How far the view shakes when it dies, in world units.
  float killShake = 0;
  float killShakeSeconds = 0;  ///< seconds the kill shake lasts

  // ---- State.
  /// Strength of the upward part of the hit kicks (the flying speed is the path follower's).
  float speed = 30;
  Ref<Rigidbody2D> rb2D;
  ObjectRef coinHolder;
  /// True for 0.5 s after a fire knife struck a heavy target; meanwhile every knife is ignored.
  bool fireKnifeHit = false;
  int knifeHits = 0;
  Color oldColor;  ///< the colour it was authored with
  bool colorChanged = false;
  Vec2 colliderSize{};    ///< world units: the capsule the knife takes when it strikes
  Vec2 colliderOffset{};  ///< world units: that capsule's offset
  ObjectRef background;   ///< a wrong target's: the stage's object tagged "background"
  ObjectRef rageTint;     ///< the stage background, tinted by the streak (may be missing)
  ObjectRef fire;         ///< the stage's object tagged "fire"

  void start() override;
  void update() override;
  void onTriggerEnter(Collider2D& other) override;

  Sequence Appearance();
  Sequence DisappearBehavior();
  Sequence NoKnifeDyingDown();
  Sequence knifeCollider(Ref<Collider2D> knifeBox);
  Sequence waitFireHitPass();
  Sequence EndRage();
  Sequence ActivateCoinScript(ObjectRef releasedCoin);

  static void describe(Schema<Target>& s);

 private:
  // A light target.
  bool acceptsLight(const Knife& knife) const;
  void hitLight(Knife& knife, Collider2D& knifeBox);
  void fitKnifeCollider(Knife& knife);
  void setKnifeInBat(Knife& knife);
  void dropOutOfPath();
  void takeKnifeLight(Knife& knife);
  void startDying(Collider2D& knifeBox);
  // A heavy target.
  void hitHeavy(Knife& knife, Collider2D& knifeBox);
  void stickKnife(Knife& knife);
  void DeathFun(Collider2D& knifeCollider);
  void countHit(const Knife& knife);
  void turnMad();
  void die(const Knife& knife);
  // A wrong target.
  bool acceptsWrong(const Knife& knife) const;
  void hitWrong(Knife& knife);
  void takeKnifeWrong(Knife& knife);
  // Any.
  void releaseCoins();
  void split(GameObject* holder);
};

}  // namespace sky
