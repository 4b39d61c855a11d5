#include "targets/bat.h"

#include <string>

#include "knife/knife.h"
#include "level/level_state.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "targets/follow_path.h"
#include "targets/hit_kick.h"
#include "targets/target_sequences.h"

namespace sky {

namespace {
constexpr int kCoinsPerBat = 5;
constexpr float kCoinSpread = 0.3f;
constexpr float kFireRideSpeed = 18;
constexpr float kSideKick = 400;
// Used for an ordinary knife's second bat: 25 up and 200 sideways, against the default `speed` of
// 30 and kSideKick's 400 for its first.
constexpr float kSecondBatStrength = 25;
constexpr float kSecondBatSideKick = 200;
}  // namespace

void Bat::describe(Schema<Bat>& s) {
  // The strings are the keys used in scene and template data. `speed` is not bound, so it cannot
  // be set through this schema.
  s.field("disappearBehavior", &Bat::disappearBehavior)
      .field("noKnifeDeathSprite", &Bat::noKnifeDeathSprite)
      .field("noKnifeDeathSpriteDown", &Bat::noKnifeDeathSpriteDown)
      .field("noKnifeDeathSpriteMiddle1", &Bat::noKnifeDeathSpriteMiddle1)
      .field("noKnifeDeathSpriteMiddle2", &Bat::noKnifeDeathSpriteMiddle2)
      .field("animator", &Bat::animator)
      .field("coin", &Bat::coin)
      .field("floatingTextPrefab", &Bat::floatingTextPrefab)
      .field("hitSound", &Bat::hitSound)
      .field("rageColor", &Bat::rageColor)
      .field("hitFlashSeconds", &Bat::hitFlashSeconds)
      .field("killShake", &Bat::killShake)
      .field("killShakeSeconds", &Bat::killShakeSeconds);
}

// ---------------------------------------------------------------- life

void Bat::start() {
  // Started under a name so that onTriggerEnter can stop it; the two strings must match.
  if (disappearBehavior) startSequence("DisappearBehavior", DisappearBehavior());
  if (auto* sprite = gameObject().get<SpriteRenderer>()) idleColor = sprite->color;
  startSequence(Appearance());
  // Until this is set, dropOutOfPath and the kick in takeKnife skip the body.
  rb2D = gameObject().get<Rigidbody2D>();
}

void Bat::update() {
  followRageTint(gameObject().get<SpriteRenderer>(), colorChanged, rageColor, idleColor);
  if (outsidePlayBand(gameObject())) {
    destroy(gameObject());
    levelState().targetLeft();
  }
}

Sequence Bat::Appearance() {
  return appearance(gameObject());
}

Sequence Bat::DisappearBehavior() {
  return disappearing(gameObject(), {gameObject().get<CircleCollider2D>()});
}

Sequence Bat::NoKnifeDyingDown() {
  return dyingDown(gameObject().get<SpriteRenderer>(), noKnifeDeathSpriteMiddle1,
                   noKnifeDeathSpriteMiddle2, noKnifeDeathSpriteDown);
}

Sequence Bat::knifeCollider(Ref<Collider2D> knifeBox) {
  co_await waitSeconds(10);
  // The knife may be gone after the wait, hence the Ref and this test.
  if (knifeBox) knifeBox->setEnabled(false);
}

Sequence Bat::ActivateCoinScript(ObjectRef releasedCoin) {
  return activateCoin(std::move(releasedCoin));
}

// ---------------------------------------------------------------- the hit

void Bat::onTriggerEnter(Collider2D& other) {
  Knife* knife = other.gameObject().get<Knife>();
  if (!accepts(other, knife)) return;
  // Counted only after accepts has read it: an ordinary knife enters with 0, then 1, and is
  // refused at 2.
  knife->knifeHitsCount += 1;
  if (disappearBehavior) stopSequence("DisappearBehavior");
  if (floatingTextPrefab) ShowFloatingText(knife->gameObject());
  reactToHit(*knife);
  fitKnifeCollider(*knife);

  // The order matters from here. The knife is placed in world space before takeKnife parents it,
  // and the body turns dynamic before it is kicked.
  setKnifeInBat(*knife);
  dropOutOfPath();
  takeKnife(*knife);
  startDying(other);
  releaseCoins();
}

// Only a knife rising faster than its own hit speed kills; an ordinary knife kills two bats at
// most, a fire knife any number.
bool Bat::accepts(const Collider2D& other, const Knife* knife) const {
  if (other.gameObject().tag != "knife" || !knife) return false;
  // A knife at exactly its hit velocity is refused as well.
  if (!(knife->velocity.y > knife->hitVelocity)) return false;
  return knife->isFireKnife() || knife->knifeHitsCount < 2;
}

void Bat::reactToHit(Knife& knife) {
  if (knife.isFireKnife())
    if (auto* flames = gameObject().child(1)) flames->setActive(true);
  if (auto* audio = gameObject().get<AudioSource>()) {
    audio->volume = 1;
    audio->playOneShot(hitSound, 1);
  }
  showHit(gameObject(), hitFlashSeconds, killShake, killShakeSeconds);
  levelState().targetKilled();
}

void Bat::fitKnifeCollider(Knife& knife) {
  colliderSize = {knife.colliderSizeXB, knife.colliderSizeYB};
  colliderOffset = {knife.colliderOffsetXB, knife.colliderOffsetYB};
  if (auto* box = knife.gameObject().get<BoxCollider2D>()) {
    // Sets the width for every knife; for a fire knife takeKnife then widens it to fireRange, so
    // this must run first.
    box->size = colliderSize;
    box->offset = colliderOffset;
  }
}

void Bat::setKnifeInBat(Knife& knife) {
  GameObject& knifeObject = knife.gameObject();
  // The height is drawn relative to the bat: at y 3 with a range of -1 to -0.5, the knife lands
  // between 2 and 2.5. Its x is kept.
  const float rise = randomRange(knife.posHightMin, knife.posHightMax);
  knifeObject.setPosition({knifeObject.position().x, gameObject().position().y + rise, 0});
}

// Dead from here on: no more flying, no more hits, and physics takes over.
void Bat::dropOutOfPath() {
  if (auto* follower = gameObject().get<FollowPath>()) follower->setEnabled(false);
  if (auto* circle = gameObject().get<CircleCollider2D>()) circle->setEnabled(false);
  if (rb2D) rb2D->setBodyType(BodyType::Dynamic);
}

// A fire knife carries its first bat off and kicks the later ones away; an ordinary knife sticks
// in the bat, and its second bat gets a softer kick.
void Bat::takeKnife(Knife& knife) {
  GameObject& knifeObject = knife.gameObject();
  auto* box = knifeObject.get<BoxCollider2D>();
  auto widenFireKnife = [&] {
    colliderSize.x = knife.fireRange;
    if (box) box->size = {knife.fireRange, knife.colliderSizeYB};
  };
  auto kick = [&](float strength, float side) {
    if (rb2D) hitKick(*rb2D, gameObject(), knifeObject.position().x, strength, side);
  };

  if (knife.isFireKnife() && !knife.fireKnifeHit) {
    widenFireKnife();
    vibrateIfEnabled();
    knife.fireKnifeHit = true;
    // Here the bat becomes the knife's child and gets no kick; with an ordinary knife the
    // parenting is the other way round.
    gameObject().setParent(&knifeObject);
    knife.speed = kFireRideSpeed;
  } else if (knife.isFireKnife()) {
    widenFireKnife();
    vibrateIfEnabled();
    kick(speed, kSideKick);
  } else if (!knife.KnifeHit) {
    knifeObject.setParent(&gameObject());
    knife.stop = true;
    vibrateIfEnabled();
    knife.KnifeHit = true;
    kick(speed, kSideKick);
  } else {
    // A second bat takes the knife over from the first, since an object has one parent.
    knifeObject.setParent(&gameObject());
    knife.stop = true;
    vibrateIfEnabled();
    kick(kSecondBatStrength, kSecondBatSideKick);
  }
}

void Bat::startDying(Collider2D& knifeBox) {
  if (animator) animator->setEnabled(false);
  // The first death picture; NoKnifeDyingDown is given the two middle ones and the last.
  if (auto* sprite = gameObject().get<SpriteRenderer>()) sprite->sprite = noKnifeDeathSprite;
  startSequence(NoKnifeDyingDown());
  startSequence(knifeCollider(Ref<Collider2D>(&knifeBox)));
}

void Bat::releaseCoins() {
  for (int i = 0; i < kCoinsPerBat; ++i) {
    GameObject* released = releaseCoin(coin, gameObject().position(), kCoinSpread);
    // Overwritten on each pass, so it ends with the last result, which may be null. Each sequence
    // therefore gets its own reference to its coin.
    coinHolder = released;
    if (released) startSequence(ActivateCoinScript(ObjectRef(released)));
  }
}

void Bat::ShowFloatingText(GameObject& knifeObject) {
  showReward(floatingTextPrefab, gameObject(), knifeObject, 10);
}

}  // namespace sky
