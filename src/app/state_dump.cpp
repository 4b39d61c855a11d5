#include "app/state_dump.h"

#include <nlohmann/json.hpp>

#include "app/settings.h"
#include "platform/core/clock.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/services/ads_service.h"
#include "profile/packed_date.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"
#include "targets/bat.h"

namespace sky {

std::string dumpState(const Engine& engine) {
  using SV = SharedVariables;
  using GM = GameManager;
  nlohmann::json j;
  j["scene"] = engine.activeSceneName();
  j["frames"] = engine.frameCount();
  j["coinScore"] = SV::coinScore;
  j["bestStage"] = SV::bestStage;
  j["bestScore"] = SV::bestScore;
  j["soundEnable"] = SV::soundEnable;
  j["vibrateEnable"] = SV::vibrateEnable;
  j["weaponSelected"] = SV::weaponSelected;
  j["maxRewardedAd"] = SV::maxRewardedAd;
  j["maxSaveAd"] = SV::maxSaveAd;
  j["oldDateTime"] = std::to_string(packDate(SV::oldDateTime, clock()));
  j["playerItems"] = SV::playerItems;
  j["detectedWrongHit"] = GM::detectedWrongHit;
  j["stageNumber"] = GM::stageNumber;
  j["currentKnifeCount"] = GM::currentKnifeCount;
  j["endStageAnim"] = GM::endStageAnim;
  j["pigeonDead"] = GM::pigeonDead;
  j["batCoins"] = GM::batCoins;
  j["startLoseCoinScript"] = GM::startLoseCoinScript;
  j["correctHits"] = GM::correctHits;
  j["onFire"] = GM::onFire;
  j["stopRage"] = GM::stopRage;
  j["currentScore"] = GM::currentScore;
  j["gotChance"] = GM::gotChance;
  j["batCount"] = Bat::batCount;
  j["batInstantDeath"] = Bat::batInstantDeath;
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
  return j.dump();
}

}  // namespace sky
