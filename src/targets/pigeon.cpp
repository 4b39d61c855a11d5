#include "targets/pigeon.h"

#include "knife/knife.h"
#include "level/level_state.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "targets/follow_path.h"
#include "targets/hit_kick.h"
#include "targets/target_sequences.h"

namespace sky {

namespace {
constexpr float kKnifeRise = 0.1f;
constexpr float kSideKick = 400;
constexpr float kSecondStrength = 25;
constexpr float kSecondSideKick = 200;
constexpr float kCarrySpeed = 15;
constexpr Color kWhite{1, 1, 1, 1};
Animator* animatorOf(const ObjectRef& o) {
  return o ? o->get<Animator>() : nullptr;
}
}  // namespace

void Pigeon::describe(Schema<Pigeon>& s) {
  s.field("pigeonDead", &Pigeon::pigeonDead)
      .field("pigeonDeadDown", &Pigeon::pigeonDeadDown)
      .field("pigeonDeadMiddle1", &Pigeon::pigeonDeadMiddle1)
      .field("pigeonDeadMiddle2", &Pigeon::pigeonDeadMiddle2)
      .field("animator", &Pigeon::animator)
      .field("hitSound", &Pigeon::hitSound)
      .field("hitFlashSeconds", &Pigeon::hitFlashSeconds)
      .field("rageColor", &Pigeon::rageColor);
}

void Pigeon::start() {
  background = findWithTag("background");
  rageTint = findWithTag("rageTint");
  fire = findWithTag("fire");
  startSequence(Appearance());
  rb2D = gameObject().get<Rigidbody2D>();
}

void Pigeon::update() {
  followRageTint(gameObject().get<SpriteRenderer>(), colorChanged, rageColor, kWhite);
  if (outsidePlayBand(gameObject())) destroy(gameObject());
}

Sequence Pigeon::Appearance() {
  return appearance(gameObject());
}

Sequence Pigeon::NoKnifeDyingDown() {
  return dyingDown(gameObject().get<SpriteRenderer>(), pigeonDeadMiddle1, pigeonDeadMiddle2,
                   pigeonDeadDown);
}

// A struck pigeon ends the rage streak; rage itself is the knife's to end.
Sequence Pigeon::EndRage() {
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

void Pigeon::onTriggerEnter(Collider2D& other) {
  Knife* knife = other.gameObject().get<Knife>();
  if (!accepts(other, knife)) return;
  if (knife->isFireKnife())
    if (auto* flames = gameObject().child(1)) flames->setActive(true);
  startSequence(EndRage());
  // The knife's own contact with this pigeon may be delivered after ours: it must not count the
  // strike as a hit of the streak that was just ended.
  knife->targetHit = true;
  if (auto* audio = gameObject().get<AudioSource>()) {
    audio->volume = 1;
    audio->playOneShot(hitSound, 1);
  }
  showHit(gameObject(), hitFlashSeconds);
  // Marked at once: the verdict comes only after the stage's wait.
  if (GameObject* mark = gameObject().findChild("StruckMark")) mark->setActive(true);
  catchKnife(*knife);
  levelState().pigeonStruck();
  knife->stop = true;

  GameObject& knifeObject = knife->gameObject();
  knifeObject.setPosition({knifeObject.position().x, gameObject().position().y + kKnifeRise, 0});
  if (auto* follower = gameObject().get<FollowPath>()) follower->setEnabled(false);
  if (auto* circle = gameObject().get<CircleCollider2D>()) circle->setEnabled(false);
  if (rb2D) rb2D->setBodyType(BodyType::Dynamic);

  takeKnife(*knife);

  if (animator) animator->setEnabled(false);
  if (auto* sprite = gameObject().get<SpriteRenderer>()) sprite->sprite = pigeonDead;
  startSequence(NoKnifeDyingDown());
}

// Any rising knife that has not yet struck a bat, fire knife or not.
bool Pigeon::accepts(const Collider2D& other, const Knife* knife) const {
  if (other.gameObject().tag != "knife" || !knife) return false;
  return knife->velocity.y > 0 && knife->knifeHitsCount <= 0;
}

// The knife meets nothing more.
void Pigeon::catchKnife(Knife& knife) {
  if (auto* box = knife.gameObject().get<BoxCollider2D>()) box->setEnabled(false);
}

// A fire knife meeting its first target carries the pigeon off at a slower speed; otherwise the
// knife sticks in the pigeon and the pigeon is kicked away.
void Pigeon::takeKnife(Knife& knife) {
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
    knife.speed = kCarrySpeed;
    knife.stop = false;
    return;  // the pigeon rides on the knife, which stays free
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
