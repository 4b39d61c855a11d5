#include "targets/target.h"

#include <initializer_list>
#include <string>

#include "knife/knife.h"
#include "level/level_state.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "targets/follow_path.h"
#include "targets/hinje.h"
#include "targets/hit_kick.h"
#include "targets/target_sequences.h"

namespace sky {

namespace {
constexpr float kSideKick = 400;
constexpr float kSecondStrength = 25;
constexpr float kSecondSideKick = 200;
constexpr double kFireShieldSeconds = 0.5;
constexpr float kFireSideKick = 300;
constexpr float kDeathBase = 1;
constexpr float kDeathSideKick = 10;
constexpr float kDeathSpin = 250;
constexpr float kHurrySpeedUp = 1.5f;
constexpr float kWrongKnifeRise = 0.1f;

Animator* animatorOf(const ObjectRef& o) {
  return o ? o->get<Animator>() : nullptr;
}
}  // namespace

void Target::describe(Schema<Target>& s) {
  s.field("heavy", &Target::heavy)
      .field("wrongHit", &Target::wrongHit)
      .field("counted", &Target::counted)
      .field("health", &Target::health)
      .field("reward", &Target::reward)
      .field("coins", &Target::coins)
      .field("coinSpread", &Target::coinSpread)
      .field("fireCarrySpeed", &Target::fireCarrySpeed)
      .field("fireKickBase", &Target::fireKickBase)
      .field("madOnFireHit", &Target::madOnFireHit)
      .field("hurtTinted", &Target::hurtTinted)
      .field("hurtTint", &Target::hurtTint)
      .field("calmColor", &Target::calmColor)
      .field("splitInto", &Target::splitInto)
      .field("splitSpread", &Target::splitSpread)
      .field("disappearBehavior", &Target::disappearBehavior)
      .field("noKnifeDeathSprite", &Target::noKnifeDeathSprite)
      .field("noKnifeDeathSpriteDown", &Target::noKnifeDeathSpriteDown)
      .field("noKnifeDeathSpriteMiddle1", &Target::noKnifeDeathSpriteMiddle1)
      .field("noKnifeDeathSpriteMiddle2", &Target::noKnifeDeathSpriteMiddle2)
      .field("animator", &Target::animator)
      .field("coin", &Target::coin)
      .field("floatingTextPrefab", &Target::floatingTextPrefab)
      .field("hitSound", &Target::hitSound)
      .field("rageColor", &Target::rageColor)
      .field("hitFlashSeconds", &Target::hitFlashSeconds)
      .field("killShake", &Target::killShake)
      .field("killShakeSeconds", &Target::killShakeSeconds);
}

// ---------------------------------------------------------------- life

void Target::start() {
  if (wrongHit) {
    background = findWithTag("background");
    rageTint = findWithTag("rageTint");
    fire = findWithTag("fire");
  }
  if (disappearBehavior) startSequence("DisappearBehavior", DisappearBehavior());
  if (auto* sprite = gameObject().get<SpriteRenderer>()) oldColor = sprite->color;
  startSequence(Appearance());
  rb2D = gameObject().get<Rigidbody2D>();
}

void Target::update() {
  followRageTint(gameObject().get<SpriteRenderer>(), colorChanged, rageColor,
                 calmColor.a > 0 ? calmColor : oldColor);
  if (outsidePlayBand(gameObject())) {
    destroy(gameObject());
    if (counted) levelState().targetLeft();
  }
}

Sequence Target::Appearance() {
  return appearance(gameObject());
}

Sequence Target::DisappearBehavior() {
  std::vector<Collider2D*> colliders;
  for (Collider2D* c : std::initializer_list<Collider2D*>{gameObject().get<CircleCollider2D>(),
                                                          gameObject().get<CapsuleCollider2D>()})
    if (c) colliders.push_back(c);
  return disappearing(gameObject(), std::move(colliders));
}

Sequence Target::NoKnifeDyingDown() {
  return dyingDown(gameObject().get<SpriteRenderer>(), noKnifeDeathSpriteMiddle1,
                   noKnifeDeathSpriteMiddle2, noKnifeDeathSpriteDown);
}

Sequence Target::knifeCollider(Ref<Collider2D> knifeBox) {
  co_await waitSeconds(10);
  if (knifeBox) knifeBox->setEnabled(false);
}

Sequence Target::waitFireHitPass() {
  co_await waitSeconds(kFireShieldSeconds);
  fireKnifeHit = false;
}

// A struck wrong target ends the rage streak; rage itself is the knife's to end.
Sequence Target::EndRage() {
  levelState().streakBroken();
  if (auto* a = animatorOf(background)) a->setTrigger("end");
  if (auto* a = animatorOf(rageTint)) a->setTrigger("end");
  if (auto* a = animatorOf(fire)) a->setTrigger("end");
  co_await waitSeconds(0.3);
  if (auto* a = animatorOf(background)) a->resetTrigger("end");
  if (auto* a = animatorOf(rageTint)) a->resetTrigger("end");
  if (auto* a = animatorOf(fire)) a->resetTrigger("end");
  if (fire)
    if (auto* flames = fire->child(0)) flames->setActive(false);
}

Sequence Target::ActivateCoinScript(ObjectRef releasedCoin) {
  return activateCoin(std::move(releasedCoin));
}

// ---------------------------------------------------------------- the hit

void Target::onTriggerEnter(Collider2D& other) {
  Knife* knife = other.gameObject().get<Knife>();
  if (other.gameObject().tag != "knife" || !knife) return;
  if (wrongHit) {
    if (acceptsWrong(*knife)) hitWrong(*knife);
  } else if (heavy) {
    if (knife->velocity.y > knife->hitVelocity && !fireKnifeHit) hitHeavy(*knife, other);
  } else if (acceptsLight(*knife)) {
    hitLight(*knife, other);
  }
}

void Target::releaseCoins() {
  for (int i = 0; i < coins; ++i) {
    GameObject* released = releaseCoin(coin, gameObject().position(), coinSpread);
    coinHolder = released;
    if (released) startSequence(ActivateCoinScript(ObjectRef(released)));
  }
}

// The pieces of a split target fly on along its path, at their own speed, as targets of its
// phase.
void Target::split(GameObject* holder) {
  if (splitInto.empty()) return;
  GameObject& self = gameObject();
  auto* follower = self.get<FollowPath>();
  const float n = static_cast<float>(splitInto.size());
  levelState().addTargets(static_cast<int>(splitInto.size()));
  for (std::size_t i = 0; i < splitInto.size(); ++i) {
    const float dx = (static_cast<float>(i) - (n - 1) / 2) * splitSpread;
    GameObject* piece = instantiate(splitInto[i], self.position() + Vec3{dx, 0, 0});
    if (!piece) continue;
    if (holder) piece->setParent(holder);
    if (auto* pieceFollower = piece->get<FollowPath>(); pieceFollower && follower)
      pieceFollower->myPath = follower->myPath;
  }
}

// ---------------------------------------------------------------- a light target

// Only a knife rising faster than its own hit speed kills; an ordinary knife kills two light
// targets at most, a fire knife any number.
bool Target::acceptsLight(const Knife& knife) const {
  if (!(knife.velocity.y > knife.hitVelocity)) return false;
  return knife.isFireKnife() || knife.knifeHitsCount < 2;
}

void Target::hitLight(Knife& knife, Collider2D& knifeBox) {
  knife.knifeHitsCount += 1;
  if (disappearBehavior) stopSequence("DisappearBehavior");
  if (floatingTextPrefab) showReward(floatingTextPrefab, gameObject(), knife.gameObject(), reward);
  if (knife.isFireKnife())
    if (auto* flames = gameObject().child(1)) flames->setActive(true);
  if (auto* audio = gameObject().get<AudioSource>()) {
    audio->volume = 1;
    audio->playOneShot(hitSound, 1);
  }
  showHit(gameObject(), hitFlashSeconds, killShake, killShakeSeconds);
  levelState().targetKilled();
  fitKnifeCollider(knife);

  GameObject* holder = gameObject().parent();
  setKnifeInBat(knife);
  dropOutOfPath();
  takeKnifeLight(knife);
  startDying(knifeBox);
  releaseCoins();
  split(holder);  // a fire knife may carry the target off, but its pieces stay with the phase
}

void Target::fitKnifeCollider(Knife& knife) {
  colliderSize = {knife.colliderSizeXB, knife.colliderSizeYB};
  colliderOffset = {knife.colliderOffsetXB, knife.colliderOffsetYB};
  if (auto* box = knife.gameObject().get<BoxCollider2D>()) {
    box->size = colliderSize;
    box->offset = colliderOffset;
  }
}

void Target::setKnifeInBat(Knife& knife) {
  GameObject& knifeObject = knife.gameObject();
  const float rise = randomRange(knife.posHightMin, knife.posHightMax);
  knifeObject.setPosition({knifeObject.position().x, gameObject().position().y + rise, 0});
}

// Dead from here on: no more flying, no more hits, and physics takes over.
void Target::dropOutOfPath() {
  if (auto* follower = gameObject().get<FollowPath>()) follower->setEnabled(false);
  if (auto* circle = gameObject().get<CircleCollider2D>()) circle->setEnabled(false);
  if (rb2D) rb2D->setBodyType(BodyType::Dynamic);
}

// A fire knife carries its first target off and kicks the later ones away; an ordinary knife
// sticks in the target, and its second target gets a softer kick.
void Target::takeKnifeLight(Knife& knife) {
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
    gameObject().setParent(&knifeObject);
    knife.speed = fireCarrySpeed;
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
    knifeObject.setParent(&gameObject());
    knife.stop = true;
    vibrateIfEnabled();
    kick(kSecondStrength, kSecondSideKick);
  }
}

void Target::startDying(Collider2D& knifeBox) {
  if (animator) animator->setEnabled(false);
  if (auto* sprite = gameObject().get<SpriteRenderer>()) sprite->sprite = noKnifeDeathSprite;
  startSequence(NoKnifeDyingDown());
  startSequence(knifeCollider(Ref<Collider2D>(&knifeBox)));
}

// ---------------------------------------------------------------- a heavy target

void Target::hitHeavy(Knife& knife, Collider2D& knifeBox) {
  if (disappearBehavior) stopSequence("DisappearBehavior");
  const bool fireKnife = knife.isFireKnife();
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
  if (!knife.fireKnifeHit) stickKnife(knife);
  DeathFun(knifeBox);
}

void Target::stickKnife(Knife& knife) {
  GameObject& knifeObject = knife.gameObject();
  knife.stop = true;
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

void Target::DeathFun(Collider2D& knifeCollider) {
  const Knife* knife = knifeCollider.gameObject().get<Knife>();
  countHit(*knife);
  if (knifeHits == 1) turnMad();
  if (knifeHits == health - 1) {
    if (hurtTinted)
      if (auto* sprite = gameObject().get<SpriteRenderer>()) sprite->color = hurtTint;
    if (auto* follower = gameObject().get<FollowPath>()) follower->speed *= kHurrySpeedUp;
  }
  if (knifeHits < health) return;
  die(*knife);
}

void Target::turnMad() {
  if (animator) animator->setTrigger("mad");
  if (auto* hinje = gameObject().get<Hinje>()) hinje->setEnabled(true);
}

// A fire hit counts twice and flings the target up from `fireKickBase`; it turns mad unless
// its template says otherwise.
void Target::countHit(const Knife& knife) {
  if (!(knife.isFireKnife() && !knife.fireKnifeHit)) {
    knifeHits += 1;
    return;
  }
  const float knifeX = knife.gameObject().position().x;
  if (rb2D) addKick(*rb2D, gameObject(), knifeX, speed, fireKickBase, kFireSideKick);
  knifeHits += 2;
  if (madOnFireHit) turnMad();
}

void Target::die(const Knife& knife) {
  GameObject& self = gameObject();
  if (floatingTextPrefab) showReward(floatingTextPrefab, self, knife.gameObject(), reward);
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
  split(self.parent());
}

// ---------------------------------------------------------------- a wrong target

// Any rising knife that has not yet struck a target, fire knife or not.
bool Target::acceptsWrong(const Knife& knife) const {
  return knife.velocity.y > 0 && knife.knifeHitsCount <= 0;
}

void Target::hitWrong(Knife& knife) {
  if (knife.isFireKnife())
    if (auto* flames = gameObject().child(1)) flames->setActive(true);
  startSequence(EndRage());
  // The knife's own contact with this target may be delivered after ours: it must not count the
  // strike as a hit of the streak that was just ended.
  knife.targetHit = true;
  if (auto* audio = gameObject().get<AudioSource>()) {
    audio->volume = 1;
    audio->playOneShot(hitSound, 1);
  }
  showHit(gameObject(), hitFlashSeconds);
  // The knife meets nothing more.
  if (auto* box = knife.gameObject().get<BoxCollider2D>()) box->setEnabled(false);
  levelState().pigeonStruck();
  knife.stop = true;

  GameObject& knifeObject = knife.gameObject();
  knifeObject.setPosition(
      {knifeObject.position().x, gameObject().position().y + kWrongKnifeRise, 0});
  if (auto* follower = gameObject().get<FollowPath>()) follower->setEnabled(false);
  if (auto* circle = gameObject().get<CircleCollider2D>()) circle->setEnabled(false);
  if (rb2D) rb2D->setBodyType(BodyType::Dynamic);

  takeKnifeWrong(knife);

  if (animator) animator->setEnabled(false);
  if (auto* sprite = gameObject().get<SpriteRenderer>()) sprite->sprite = noKnifeDeathSprite;
  startSequence(NoKnifeDyingDown());
}

// A fire knife meeting its first target carries the wrong one off; otherwise the knife sticks
// in it and it is kicked away.
void Target::takeKnifeWrong(Knife& knife) {
  GameObject& knifeObject = knife.gameObject();
  auto kick = [&](float strength, float side) {
    if (rb2D) hitKick(*rb2D, gameObject(), knifeObject.position().x, strength, side);
  };
  auto stickIn = [&] {
    knifeObject.setParent(&gameObject());
    knife.stop = true;
  };

  if (knife.isFireKnife() && !knife.fireKnifeHit) {
    knife.fireKnifeHit = true;
    vibrateIfEnabled();
    gameObject().setParent(&knifeObject);
    knife.speed = fireCarrySpeed;
    knife.stop = false;
    return;  // it rides on the knife, which stays free
  }
  if (knife.isFireKnife()) {
    kick(speed, kSideKick);
  } else if (!knife.fireKnifeHit) {
    stickIn();
    knife.fireKnifeHit = true;
    vibrateIfEnabled();
    kick(speed, kSideKick);
  } else {
    stickIn();
    kick(kSecondStrength, kSecondSideKick);
  }
  knifeObject.setParent(&gameObject());
}

}  // namespace sky
