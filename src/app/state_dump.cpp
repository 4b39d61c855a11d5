#include "app/state_dump.h"

#include <nlohmann/json.hpp>

#include "app/replay_watcher.h"
#include "app/settings.h"
#include "level/level_state.h"
#include "menu/daily_replay_entries.h"
#include "platform/core/clock.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_service.h"
#include "profile/hints.h"
#include "profile/packed_date.h"
#include "profile/saved_run.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"

namespace sky {

std::string dumpState(const Engine& engine) {
  SharedVariables& profile = sharedVariables();
  const LevelFields& level = levelState().fields();
  nlohmann::json j;
  j["scene"] = engine.activeSceneName();
  j["frames"] = engine.frameCount();
  j["coinScore"] = profile.coinScore;
  j["bestStage"] = profile.bestStage;
  j["bestScore"] = profile.bestScore;
  j["soundEnable"] = profile.soundEnable;
  j["vibrateEnable"] = profile.vibrateEnable;
  j["weaponSelected"] = profile.weaponSelected;
  j["maxRewardedAd"] = profile.maxRewardedAd;
  j["maxSaveAd"] = profile.maxSaveAd;
  j["oldDateTime"] = std::to_string(packDate(profile.oldDateTime, clock()));
  j["playerItems"] = profile.playerItems;
  j["savedRun"] = nullptr;
  if (const auto run = readSavedRun(prefs()))
    j["savedRun"] = {{"stage", run->stage},
                     {"score", run->score},
                     {"continueUsed", run->continueUsed},
                     {"correctHits", run->correctHits},
                     {"onFire", run->onFire},
                     {"coins", run->coins}};
  j["hintsShown"] = hintsShown();
  j["detectedWrongHit"] = level.detectedWrongHit;
  j["stageNumber"] = level.stageNumber;
  j["currentKnifeCount"] = level.currentKnifeCount;
  j["endStageAnim"] = level.endStageAnim;
  j["pigeonDead"] = level.pigeonDead;
  j["batCoins"] = level.batCoins;
  j["startLoseCoinScript"] = level.startLoseCoinScript;
  j["correctHits"] = level.correctHits;
  j["onFire"] = level.onFire;
  j["stopRage"] = level.stopRage;
  j["currentScore"] = level.currentScore;
  j["gotChance"] = level.gotChance;
  j["batCount"] = level.batCount;
  j["batInstantDeath"] = level.batInstantDeath;
  j["adShowing"] = ads().showing();
  j["suspended"] = engine.suspended();
  if (const GameManager* g = engine.findObjectOfType<GameManager>()) {
    const UIText* count = g->countText.get();
    j["stage"] = {{"phaseCount", g->phaseCount},
                  {"throwing", !g->stopKnifeHit},
                  {"armed", g->knifeRelease},
                  {"stageWon", g->stageWon},
                  {"runLost", g->runLost},
                  {"continueOffer", count && count->gameObject().activeInHierarchy()}};
  }
  // Where each usable button is, as shares of the game area from its bottom left corner.
  nlohmann::json buttons = nlohmann::json::object();
  const float w = static_cast<float>(engine.screenWidth());
  const float h = static_cast<float>(engine.screenHeight());
  for (const auto& o : engine.objects()) {
    const UIButton* b = o->get<UIButton>();
    const UIRect* r = o->get<UIRect>();
    if (!b || !r || !b->enabled() || !b->interactable || o->destroying() || !o->activeInHierarchy())
      continue;
    buttons[o->name] = {(r->screenX + r->screenW / 2) / w, (r->screenY + r->screenH / 2) / h};
  }
  j["buttons"] = buttons;
  j["cameraShakes"] = engine.camera().shake.kicks();
  const Settings& settings = settingsInForce();
  nlohmann::json shown = {{"reduceMotion", settings.reduceMotion},
                          {"adsMode", settings.adsMode},
                          {"adsGameId", settings.adsGameId}};
  shown["file"] = settings.file.empty() ? nlohmann::json() : nlohmann::json(settings.file);
  shown["font"] = settings.font ? nlohmann::json(*settings.font) : nlohmann::json();
  j["settings"] = shown;
  // A replay being watched, how the last one ended, and what the menu's replay entries say.
  nlohmann::json watch = {{"watching", false}, {"ended", nullptr}};
  if (const ReplayWatcher* w = engine.system<ReplayWatcher>()) {
    watch["watching"] = w->watching();
    if (const auto& end = w->lastEnd())
      watch["ended"] = {{"score", end->score}, {"coins", end->coins}, {"outcome", end->outcome}};
  }
  if (const auto* entries = engine.findObjectOfType<DailyReplayEntries>()) {
    watch["note"] = entries->note ? entries->note->text : "";
    watch["detail"] = entries->detail ? entries->detail->text : "";
  }
  j["replayWatch"] = watch;
  return j.dump();
}

}  // namespace sky
