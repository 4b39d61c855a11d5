#include "stage/run_keeper.h"

#include "platform/core/log.h"
#include "platform/data/prefs.h"
#include "profile/pref_keys.h"
#include "profile/saved_run.h"
#include "profile/shared_variables.h"
#include "profile/stored_values.h"
#include "stage/game_manager.h"
#include "stage/level_rules.h"
#include "stage/stage_map.h"

namespace sky::run_keeper {
namespace {

// Coins a resumed attempt starts with, until its stage begins.
std::optional<int> g_resumedCoins;
// A stage is being played: its coins belong to the stored run until it is won or lost.
bool g_attemptOpen = false;

SavedRun current() {
  using GM = GameManager;
  return {GM::stageNumber, GM::currentScore, GM::gotChance,
          GM::correctHits, GM::onFire,       GM::batCoins};
}

bool runStored() {
  return prefs().hasKey(kSavedRunStageKey);
}

void store(const std::optional<SavedRun>& run, bool withCoinTotal) {
  auto changes = savedRunChanges(run);
  if (withCoinTotal)
    changes.push_back(
        {std::string(pref_keys::kCoinScore), std::int64_t{SharedVariables::coinScore}});
  prefs().apply(std::move(changes));
}

std::string stageScene(int stage) {
  return "Stage" + std::to_string(stage);
}

}  // namespace

void atStageStart() {
  GameManager::batCoins = g_resumedCoins.value_or(0);
  g_resumedCoins.reset();
  g_attemptOpen = true;
  store(current(), false);
}

void afterContinue() {
  auto run = readSavedRun(prefs());
  if (!run) run = current();
  run->continueUsed = true;
  run->coins = GameManager::batCoins;
  store(run, false);
}

void afterWin(bool runComplete) {
  g_attemptOpen = false;
  if (runComplete) {
    store(std::nullopt, false);
    return;
  }
  SavedRun next = current();
  // The won stage's coins are the player's now; the next one starts with none.
  next.coins = 0;
  next.score = saturatingAdd(next.score, GameManager::currentKnifeCount * kCoinsPerKnifeLeft);
  store(next, false);
}

void afterLoss() {
  g_attemptOpen = false;
  if (GameManager::batCoins <= 0) store(std::nullopt, false);
}

void coinCredited() {
  if (!g_attemptOpen || !runStored()) {
    prefs().setInt(pref_keys::kCoinScore, SharedVariables::coinScore);
    return;
  }
  prefs().apply({{std::string(pref_keys::kCoinScore), std::int64_t{SharedVariables::coinScore}},
                 {kSavedRunCoinsKey, std::int64_t{GameManager::batCoins}}});
}

void coinsTakenBack() {
  store(std::nullopt, true);
}

std::optional<int> continuableStage() {
  const auto run = readSavedRun(prefs());
  if (!run) return std::nullopt;
  if (!stageExists(stageScene(run->stage))) {
    logError("the stored run is at " + stageScene(run->stage) + ", which this game does not have");
    return std::nullopt;
  }
  return run->stage;
}

std::optional<std::string> resume() {
  if (!continuableStage()) return std::nullopt;
  const SavedRun run = *readSavedRun(prefs());
  GameManager::stageNumber = run.stage;
  GameManager::currentScore = run.score;
  GameManager::gotChance = run.continueUsed;
  GameManager::correctHits = run.correctHits;
  GameManager::onFire = run.onFire;
  g_resumedCoins = run.coins;
  return stageScene(run.stage);
}

void reset() {
  g_resumedCoins.reset();
  g_attemptOpen = false;
}

}  // namespace sky::run_keeper
