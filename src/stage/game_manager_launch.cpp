// Knife launching: one run of ShootAKnife per frame either throws a knife or tests whether the
// phase is over.
#include "knife/knife.h"
#include "level/level_rules.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "stage/game_manager.h"

namespace sky {

namespace {
constexpr Color kUsedKnifeIconColor{0.5f, 0.5f, 0.5f, 0.3f};
// Knives appear a few pixels below the bottom edge, straight under the tap.
constexpr float kSpawnScreenY = -5.5f;
constexpr double kRearmSeconds = 0.1;
constexpr double kFireRearmSeconds = 0.5;

void makeFireKnife(GameObject& thrown) {
  if (auto* trail = thrown.get<TrailRenderer>()) trail->setEnabled(true);
  Knife* knife = thrown.get<Knife>();
  if (auto* audio = thrown.get<AudioSource>()) {
    audio->playOnAwake = false;  // the roar replaces the ordinary throw's whoosh
    if (knife) audio->clip = knife->onFireSound;
    audio->volume = 1;
    audio->play();
  }
  if (knife) knife->speed = kFireKnifeSpeed;
  if (GameObject* flames = thrown.child(0)) flames->setActive(true);
}
}  // namespace

Sequence GameManager::ShootAKnife() {
  Engine& e = engine();
  const bool canThrow = e.input().pointerDown() && level().batInstantDeath() != phaseTargets() &&
                        level().currentKnifeCount() >= 1 && !stopKnifeHit && knifeRelease;
  if (!canThrow) {
    endOfPhaseTest();
    co_return;
  }

  knifeUsed += 1;
  level().knifeThrown();
  if (level().currentKnifeCount() < static_cast<int>(knifeIcons.size()))
    if (UIImage* icon = knifeIcons[static_cast<std::size_t>(level().currentKnifeCount())].get())
      icon->color = kUsedKnifeIconColor;

  const Vec2 pointer = e.input().pointerPosition();
  const Vec3 spawn = e.camera().screenToWorld({pointer.x, kSpawnScreenY, distance}, e.screenWidth(),
                                              e.screenHeight());
  GameObject* thrown = knife ? e.instantiate(knife, spawn, false) : nullptr;
  knifeHolder = thrown;
  if (thrown && level().correctHits() == kRageStreak) makeFireKnife(*thrown);

  knifeRelease = false;
  co_await waitSeconds(level().correctHits() == kRageStreak ? kFireRearmSeconds : kRearmSeconds);
  knifeRelease = true;
}

void GameManager::endOfPhaseTest() {
  // A lost run stays lost: its targets leaving the play neither change the phase nor win.
  if (level().batCount() != phaseTargets() || stop || runLost) return;
  if (phaseCount <= 2)
    changePhase();
  else if (phaseCount == 3)
    winStage();
}

}  // namespace sky
