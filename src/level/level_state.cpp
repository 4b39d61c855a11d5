#include "level/level_state.h"

#include <utility>

#include "level/level_rules.h"
#include "platform/core/behaviour.h"
#include "platform/core/object.h"

namespace sky {

void LevelState::stageStarted(int knifeCount) {
  f_.stopRage = false;
  f_.batCoins = 0;
  f_.pigeonDead = false;
  f_.endStageAnim = false;
  f_.currentKnifeCount = knifeCount;
  wavePrepared();
}

void LevelState::wavePrepared() {
  f_.batCount = 0;
  f_.batInstantDeath = 0;
  f_.addedTargets = 0;
}

void LevelState::killsCleared() {
  f_.batInstantDeath = 0;
}

void LevelState::phaseCleared(int knives) {
  f_.currentKnifeCount += knives;
  post(LevelEventKind::PhaseCleared, knives);
}

void LevelState::perfectChecked() {
  f_.detectedWrongHit = false;
}

void LevelState::stageWon() {
  f_.stageNumber += 1;
  f_.endStageAnim = true;
  post(LevelEventKind::StageWon);
}

void LevelState::payoutTaken() {
  f_.endStageAnim = false;
}

void LevelState::knifeThrown() {
  if (f_.currentKnifeCount < 1) return;
  f_.currentKnifeCount -= 1;
  post(LevelEventKind::KnifeThrown);
}

void LevelState::hit() {
  // Two ordinary knives in flight may both hit at a streak of 3: the streak stops at rage, so
  // the next knife is still a fire knife and the ends that test for 3 or 4 still apply.
  if (f_.correctHits < kRageStreak) ++f_.correctHits;
}

void LevelState::rageStarted() {
  f_.onFire = true;
  post(LevelEventKind::RageStarted);
}

void LevelState::rageEnded() {
  f_.onFire = false;
  f_.correctHits = 0;
  post(LevelEventKind::RageEnded);
}

void LevelState::streakBroken() {
  f_.correctHits = 0;
}

void LevelState::wrongHit() {
  f_.detectedWrongHit = true;
}

void LevelState::knifeBounced() {
  wrongHit();
  post(LevelEventKind::KnifeBounced);
}

void LevelState::pigeonStruck() {
  f_.pigeonDead = true;
  post(LevelEventKind::PigeonStruck);
}

void LevelState::targetKilled() {
  ++f_.batInstantDeath;
}

void LevelState::addTargets(int count) {
  f_.addedTargets += count;
}

void LevelState::targetLeft() {
  ++f_.batCount;
}

void LevelState::addScore(int points) {
  f_.currentScore += points;
}

void LevelState::coinCredited() {
  ++f_.batCoins;
  post(LevelEventKind::CoinsEarned, 1);
}

void LevelState::continueGranted(int knives) {
  f_.gotChance = true;
  // The struck pigeon keeps falling; the continue must not fail the stage again at once.
  f_.pigeonDead = false;
  f_.currentKnifeCount = knives;
  post(LevelEventKind::ContinueGranted, knives);
}

void LevelState::runLost() {
  f_.stageNumber = 1;
  f_.startLoseCoinScript = true;
  f_.stopRage = true;
  post(LevelEventKind::RunLost);
}

void LevelState::coinLossTaken() {
  f_.startLoseCoinScript = false;
}

void LevelState::rageStopTaken() {
  f_.stopRage = false;
}

void LevelState::restarted() {
  f_.gotChance = false;
  f_.onFire = false;
  f_.correctHits = 0;
  f_.currentScore = 0;
}

void LevelState::newRun() {
  restarted();
  f_.stageNumber = 1;
}

void LevelState::leftToMenu() {
  f_.gotChance = false;
  f_.onFire = false;
  f_.currentScore = 0;
  // The menu always opens "Stage1": a stage number left at the next stage would give that run
  // the wrong background, analytics level and next scene.
  f_.stageNumber = 1;
}

void LevelState::dailyOpened(int stageNumber) {
  // Every field as a session opened on the stage has them: the attempt replays the same.
  f_ = LevelFields{};
  f_.stageNumber = stageNumber;
}

void LevelState::menuStarted() {
  f_.correctHits = 0;
}

void LevelState::listen(Behaviour& owner, Listener listener) {
  // Every knife listens: those gone are dropped here too, so a long stage keeps a short list.
  std::erase_if(listeners_, [](const Entry& e) { return !e.owner; });
  listeners_.push_back({Ref<Component>(&owner), std::move(listener)});
}

namespace {
// The conditions under which the engine runs a behaviour's frame step.
bool wouldRunFrameStep(Component* c) {
  auto* b = static_cast<Behaviour*>(c);
  return b && b->isLive() && b->started() && b->enabled() && b->gameObject().activeInHierarchy();
}
}  // namespace

void LevelState::deliver() {
  if (queue_.empty()) return;
  std::erase_if(listeners_, [](const Entry& e) { return !e.owner; });
  const std::vector<LevelEvent> events = std::move(queue_);
  queue_.clear();
  const std::vector<Entry> listeners = listeners_;
  for (const LevelEvent& event : events)
    for (const Entry& e : listeners)
      if (wouldRunFrameStep(e.owner.get())) e.listener(event);
}

namespace {
std::shared_ptr<LevelState>& current() {
  static std::shared_ptr<LevelState> state;
  return state;
}
}  // namespace

LevelState& levelState() {
  auto& state = current();
  if (!state) state = std::make_shared<LevelState>();
  return *state;
}

void setLevelState(std::shared_ptr<LevelState> state) {
  current() = std::move(state);
}

std::shared_ptr<LevelState> swapLevelState(std::shared_ptr<LevelState> state) {
  return std::exchange(current(), std::move(state));
}

}  // namespace sky
