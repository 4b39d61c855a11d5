#include "targets/big_bat.h"

#include <initializer_list>
#include <string>

#include "knife/knife.h"
#include "level/level_state.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "targets/bat.h"
#include "targets/follow_path.h"
#include "targets/hinje.h"
#include "targets/hit_kick.h"
#include "targets/target_sequences.h"

namespace sky {

namespace {
constexpr double kFireShieldSeconds = 0.5;
// The bases are heights: addKick pushes up by speed x (base - y). At y = 1.5 and speed 30 a fire
// hit gives 405 for a "middleBat" and 255 otherwise, while the death base of 1 gives -15, a
// downward push.
constexpr float kMiddleBatFireBase = 15;
constexpr float kFireBase = 10;
constexpr float kFireSideKick = 300;
constexpr float kDeathBase = 1;
constexpr float kDeathSideKick = 10;
constexpr float kDeathSpin = 250;
constexpr float kHurrySpeedUp = 1.5f;
constexpr Color kHurtTint{0.9811321f, 0.6710573f, 0.6710573f, 1};
constexpr Color kWhite{1, 1, 1, 1};
}  // namespace

void BigBat::describe(Schema<BigBat>& s) {
  s.field("disappearBehavior", &BigBat::disappearBehavior)
      .field("noKnifeDeathSprite", &BigBat::noKnifeDeathSprite)
      .field("noKnifeDeathSpriteDown", &BigBat::noKnifeDeathSpriteDown)
      .field("noKnifeDeathSpriteMiddle1", &BigBat::noKnifeDeathSpriteMiddle1)
      .field("noKnifeDeathSpriteMiddle2", &BigBat::noKnifeDeathSpriteMiddle2)
      .field("animator", &BigBat::animator)
      .field("coin", &BigBat::coin)
      .field("hitSound", &BigBat::hitSound)
      .field("floatingTextPrefab", &BigBat::floatingTextPrefab)
      .field("rageColor", &BigBat::rageColor)
      .field("hitFlashSeconds", &BigBat::hitFlashSeconds)
      .field("killShake", &BigBat::killShake)
      .field("killShakeSeconds", &BigBat::killShakeSeconds);
}

bool BigBat::isBigBat() const {
  return gameObject().tag == "bigBat";
}
bool BigBat::isMiddleBat() const {
  return gameObject().tag == "middleBat";
}

// ---------------------------------------------------------------- life

void BigBat::start() {
  // Started under a name so that the first accepted hit can stop it.
  if (disappearBehavior) startSequence("DisappearBehavior", DisappearBehavior());
  startSequence(Appearance());
  // Read before update() first repaints the sprite, because die() puts this colour back.
  if (auto* sprite = gameObject().get<SpriteRenderer>()) oldColor = sprite->color;
  health = isMiddleBat() ? 2 : 3;
  rb2D = gameObject().get<Rigidbody2D>();
}

void BigBat::update() {
  followRageTint(gameObject().get<SpriteRenderer>(), colorChanged, rageColor, kWhite);
  if (outsidePlayBand(gameObject())) {
    destroy(gameObject());
    levelState().targetLeft();
  }
}

Sequence BigBat::Appearance() {
  return appearance(gameObject());
}

Sequence BigBat::DisappearBehavior() {
  return disappearing(
      gameObject(), {gameObject().get<CircleCollider2D>(), gameObject().get<CapsuleCollider2D>()});
}

// No two of these overlap: one starts on an accepted fire hit, and no hit is accepted until it has
// finished.
Sequence BigBat::waitFireHitPass() {
  co_await waitSeconds(kFireShieldSeconds);
  fireKnifeHit = false;
}

Sequence BigBat::NoKnifeDyingDown() {
  return dyingDown(gameObject().get<SpriteRenderer>(), noKnifeDeathSpriteMiddle1,
                   noKnifeDeathSpriteMiddle2, noKnifeDeathSpriteDown);
}

Sequence BigBat::ActivateCoinScript(ObjectRef releasedCoin) {
  return activateCoin(std::move(releasedCoin));
}

// ---------------------------------------------------------------- hits

void BigBat::onTriggerEnter(Collider2D& other) {
  Knife* knife = other.gameObject().get<Knife>();
  if (!accepts(other, knife)) return;
  if (disappearBehavior) stopSequence("DisappearBehavior");
  const bool fireKnife = knife->isFireKnife();
  if (fireKnife)
    if (auto* flames = gameObject().child(1)) flames->setActive(true);
  vibrateIfEnabled();
  if (fireKnife) {
    fireKnifeHit = true;
    startSequence(waitFireHitPass());
  }
  if (auto* audio = gameObject().get<AudioSource>()) {
    audio->volume = 1;
    audio->playOneShot(hitSound, 1);
  }
  showHit(gameObject(), hitFlashSeconds);
  // A fire knife that has already carried off a target flies on through.
  if (!knife->fireKnifeHit) stickKnife(*knife);
  // Follows the sticking so that, if this hit kills, die() finds the killing knife among the
  // children and switches its box off too.
  DeathFun(other);
}

bool BigBat::accepts(const Collider2D& other, const Knife* knife) const {
  if (other.gameObject().tag != "knife" || !knife) return false;
  // The flag tested here is the bat's own shield, not the knife's field of the same name.
  return knife->velocity.y > knife->hitVelocity && !fireKnifeHit;
}

void BigBat::stickKnife(Knife& knife) {
  GameObject& knifeObject = knife.gameObject();
  knife.stop = true;
  // With this tag accepts() refuses the knife from now on, and die() can find it.
  knifeObject.tag = "StickedKnife";
  colliderSize = {knife.colliderSizeXBB, knife.colliderSizeYBB};
  colliderOffset = {knife.colliderOffsetXBB, knife.colliderOffsetYBB};
  if (auto* box = knifeObject.get<BoxCollider2D>()) {
    box->size = colliderSize;
    box->offset = colliderOffset;
  }
  const float rise = randomRange(knife.posHightMinB, knife.posHightMaxB);
  knifeObject.setPosition({knifeObject.position().x, gameObject().position().y + rise, 0});
  knifeObject.setParent(&gameObject());
}

void BigBat::DeathFun(Collider2D& knifeCollider) {
  const Knife* knife = knifeCollider.gameObject().get<Knife>();
  countHit(*knife);
  if (knifeHits == 1) turnMad();
  // An exact match, not a threshold: a fresh fire hit takes a bat with health 3 from 1 to 3, so it
  // dies without the speed-up.
  if (knifeHits == health - 1) {
    if (isBigBat())
      if (auto* sprite = gameObject().get<SpriteRenderer>()) sprite->color = kHurtTint;
    if (auto* follower = gameObject().get<FollowPath>()) follower->speed *= kHurrySpeedUp;
  }
  if (knifeHits < health) return;
  die(*knife);
}

void BigBat::turnMad() {
  if (animator) animator->setTrigger("mad");
  if (auto* hinje = gameObject().get<Hinje>()) hinje->setEnabled(true);
}

// A fire hit counts twice and flings the bat; a "middleBat" is thrown higher and, dying of it,
// never turns mad.
void BigBat::countHit(const Knife& knife) {
  // A fire knife that has already carried off a target counts once and gives no kick.
  if (!(knife.isFireKnife() && !knife.fireKnifeHit)) {
    knifeHits += 1;
    return;
  }
  const float knifeX = knife.gameObject().position().x;
  if (isMiddleBat()) {
    if (rb2D) addKick(*rb2D, gameObject(), knifeX, speed, kMiddleBatFireBase, kFireSideKick);
    knifeHits += 2;
  } else {
    if (rb2D) addKick(*rb2D, gameObject(), knifeX, speed, kFireBase, kFireSideKick);
    knifeHits += 2;
    // Needed here because a first fire hit goes from 0 to 2, missing DeathFun's check for exactly
    // 1.
    turnMad();
  }
}

void BigBat::die(const Knife& knife) {
  GameObject& self = gameObject();
  if (floatingTextPrefab) ShowFloatingText(knife.gameObject());
  const float knifeX = knife.gameObject().position().x;
  if (rb2D) {
    addKick(*rb2D, self, knifeX, speed, kDeathBase, kDeathSideKick);
    rb2D->addTorque((knifeX - self.position().x) * kDeathSpin);
  }
  levelState().targetKilled();
  showHit(self, hitFlashSeconds, killShake, killShakeSeconds);
  auto* sprite = self.get<SpriteRenderer>();
  if (sprite) sprite->color = oldColor;
  for (Component* part : std::initializer_list<Component*>{
           self.get<HingeJoint2D>(), self.get<FollowPath>(), self.get<CircleCollider2D>(),
           self.get<CapsuleCollider2D>(), animator.get()})
    if (part) part->setEnabled(false);
  if (sprite) sprite->sprite = noKnifeDeathSprite;
  startSequence(NoKnifeDyingDown());
  for (GameObject* child : self.children())
    if (child->tag == "StickedKnife")
      if (auto* box = child->get<BoxCollider2D>()) box->setEnabled(false);
  releaseCoins();
}

void BigBat::releaseCoins() {
  const int count = isBigBat() ? 10 : 7;
  const float spread = isBigBat() ? 0.6f : 0.45f;
  for (int i = 0; i < count; ++i) {
    GameObject* released = releaseCoin(coin, gameObject().position(), spread);
    coinHolder = released;
    // Each coin gets its own wait on the bat, so they all start together.
    if (released) startSequence(ActivateCoinScript(ObjectRef(released)));
  }
}

void BigBat::ShowFloatingText(GameObject& knifeObject) {
  // This is the base amount; a fire knife doubles it, to 50 or 30.
  showReward(floatingTextPrefab, gameObject(), knifeObject, isBigBat() ? 25 : 15);
}

}  // namespace sky
