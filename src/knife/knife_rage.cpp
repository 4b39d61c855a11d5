// The knife's side of rage: raising the streak, the flame warm-up, rage on, and its ends.
#include "knife/knife.h"
#include "level/level_rules.h"
#include "level/level_state.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"

namespace sky {
namespace {

constexpr double kEndRageResetDelay = 0.3;
constexpr double kStopFireDelay = 2;

Animator* animatorOf(const ObjectRef& obj) {
  return obj ? obj->get<Animator>() : nullptr;
}

void setTriggerOn(const ObjectRef& obj, const std::string& trigger) {
  if (auto* a = animatorOf(obj)) a->setTrigger(trigger);
}

void resetTriggerOn(const ObjectRef& obj, const std::string& trigger) {
  if (auto* a = animatorOf(obj)) a->resetTrigger(trigger);
}

void stopSoundOf(GameObject* obj) {
  if (!obj) return;
  if (auto* audio = obj->get<AudioSource>()) audio->stop();
}

}  // namespace

GameObject* Knife::rageFlames() const {
  GameObject* f = fire.get();
  return f && f->childCount() > 0 ? f->child(0) : nullptr;
}

void Knife::registerRisingHit() {
  LevelState& level = levelState();
  targetHit = true;
  if (isFireKnife()) {
    startSequence("EndRage", EndRage());
  } else {
    level.hit();
  }

  if (level.correctHits() == kWarmUpStreak) {
    setTriggerOn(background, "begin");
    setTriggerOn(rageTint, "begin");
    if (GameObject* flames = rageFlames()) flames->setActive(true);
  }
  if (level.correctHits() == kRageStreak && !level.onFire()) {
    level.rageStarted();
    setTriggerOn(background, "start");
    setTriggerOn(rageTint, "start");
    setTriggerOn(fire, "start");
    if (GameObject* flames = rageFlames())
      if (auto* audio = flames->get<AudioSource>()) audio->play();
  }
  // A request still pending from a lost run acts once the streak reaches the warm-up again.
  takeRageStop();
}

Sequence Knife::EndRage() {
  levelState().rageEnded();
  setTriggerOn(background, "end");
  setTriggerOn(rageTint, "end");
  setTriggerOn(fire, "end");
  stopSoundOf(rageFlames());
  co_await waitSeconds(kEndRageResetDelay);
  resetTriggerOn(background, "end");
  resetTriggerOn(rageTint, "end");
  resetTriggerOn(fire, "end");
  if (GameObject* flames = rageFlames()) flames->setActive(false);
}

void Knife::EndRageFast() {
  levelState().rageEnded();
  setTriggerOn(background, "end");
  setTriggerOn(rageTint, "end");
  GameObject* flames = rageFlames();
  stopSoundOf(flames);
  if (flames) flames->setActive(false);
}

Sequence Knife::StopFire() {
  co_await waitSeconds(kStopFireDelay);
  GameObject& me = gameObject();
  if (me.childCount() > 0) me.child(0)->setActive(false);
  if (auto* trail = me.get<TrailRenderer>()) trail->setEnabled(false);
}

}  // namespace sky
