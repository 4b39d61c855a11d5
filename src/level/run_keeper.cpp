#include "level/run_keeper.h"

#include "level/level_rules.h"
#include "level/level_state.h"
#include "platform/core/log.h"
#include "platform/data/prefs.h"
#include "profile/pref_keys.h"
#include "profile/saved_run.h"
#include "profile/shared_variables.h"
#include "profile/stored_values.h"

namespace sky::run_keeper {
namespace {

LevelState::RunKeeping& keeping() {
  return levelState().runKeeping();
}

SavedRun current() {
  const LevelState& l = levelState();
  return {l.stageNumber(), l.currentScore(), l.gotChance(),
          l.correctHits(), l.onFire(),       l.batCoins()};
}

bool runStored() {
  return prefs().hasKey(kSavedRunStageKey);
}

void store(const std::optional<SavedRun>& run, bool withCoinTotal) {
  auto changes = savedRunChanges(run);
  if (withCoinTotal)
    changes.push_back(
        {std::string(pref_keys::kCoinScore), std::int64_t{sharedVariables().coinScore}});
  prefs().apply(std::move(changes));
}

std::string stageScene(int stage) {
  return "Stage" + std::to_string(stage);
}

}  // namespace

void atStageStart(bool daily) {
  keeping().daily = daily;
  if (daily) {
    keeping().attemptOpen = false;  // its coins only add to the total
    return;
  }
  LevelFields fields = levelState().fields();
  fields.batCoins = keeping().resumedCoins.value_or(0);
  levelState().restore(fields);
  keeping().resumedCoins.reset();
  keeping().attemptOpen = true;
  store(current(), false);
}

void afterContinue() {
  if (keeping().daily) return;
  auto run = readSavedRun(prefs());
  if (!run) run = current();
  run->continueUsed = true;
  run->coins = levelState().batCoins();
  store(run, false);
}

void afterWin(bool runComplete) {
  keeping().attemptOpen = false;
  if (keeping().daily) return;
  if (runComplete) {
    store(std::nullopt, false);
    return;
  }
  SavedRun next = current();
  // The won stage's coins are the player's now; the next one starts with none.
  next.coins = 0;
  next.score = saturatingAdd(next.score, levelState().currentKnifeCount() * kCoinsPerKnifeLeft);
  store(next, false);
}

void afterLoss() {
  keeping().attemptOpen = false;
  if (keeping().daily) return;
  if (levelState().batCoins() <= 0) store(std::nullopt, false);
}

void coinCredited() {
  if (!keeping().attemptOpen || !runStored()) {
    prefs().setInt(pref_keys::kCoinScore, sharedVariables().coinScore);
    return;
  }
  prefs().apply({{std::string(pref_keys::kCoinScore), std::int64_t{sharedVariables().coinScore}},
                 {kSavedRunCoinsKey, std::int64_t{levelState().batCoins()}}});
}

void coinsTakenBack() {
  if (keeping().daily) {
    prefs().setInt(pref_keys::kCoinScore, sharedVariables().coinScore);
    return;
  }
  store(std::nullopt, true);
}

std::optional<int> continuableStage(const StageExists& stageExists) {
  const auto run = readSavedRun(prefs());
  if (!run) return std::nullopt;
  if (!stageExists(stageScene(run->stage))) {
    logError("the stored run is at " + stageScene(run->stage) + ", which this game does not have");
    return std::nullopt;
  }
  return run->stage;
}

std::optional<std::string> resume(const StageExists& stageExists) {
  if (!continuableStage(stageExists)) return std::nullopt;
  const SavedRun run = *readSavedRun(prefs());
  LevelFields fields = levelState().fields();
  fields.stageNumber = run.stage;
  fields.currentScore = run.score;
  fields.gotChance = run.continueUsed;
  fields.correctHits = run.correctHits;
  fields.onFire = run.onFire;
  levelState().restore(fields);
  keeping().resumedCoins = run.coins;
  return stageScene(run.stage);
}

}  // namespace sky::run_keeper
