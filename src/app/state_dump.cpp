#include "app/state_dump.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/replay_watcher.h"
#include "app/settings.h"
#include "level/level_state.h"
#include "menu/daily_replay_entries.h"
#include "platform/core/clock.h"
#include "platform/core/components/physics.h"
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
namespace {

// FNV-1a over the bits of every live object's transform and speed, in the engine's order: two
// builds that agree on every counter but not on where things are have still parted.
struct WorldDigest {
  std::uint64_t hash = 14695981039346656037ull;
  void bytes(std::string_view b) {
    for (unsigned char c : b) hash = (hash ^ c) * 1099511628211ull;
  }
  void number(float f) {
    std::uint32_t bits;  // the browser build's library has no std::bit_cast
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
  }
  void vec(Vec3 v) {
    number(v.x);
    number(v.y);
    number(v.z);
  }
};

nlohmann::json worldDigest(const Engine& engine) {
  WorldDigest d;
  int objects = 0;
  for (const auto& o : engine.objects()) {
    if (o->destroying() || !o->activeInHierarchy()) continue;
    ++objects;
    d.bytes(o->name);
    d.vec(o->localPosition());
    d.number(o->localRotation());
    d.vec(o->localScale());
    d.vec(o->position());  // through the parents' turns
    d.number(o->rotation());
    if (const Rigidbody2D* rb = o->get<Rigidbody2D>()) {
      d.number(rb->velocity().x);
      d.number(rb->velocity().y);
      d.number(rb->angularVelocity());
    }
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(d.hash));
  return {{"objects", objects}, {"digest", hex}};
}

}  // namespace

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
  j["world"] = worldDigest(engine);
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
