#pragma once
// The real game in one process, headless: every behaviour and engine system, the real scenes and
// templates, the stand-in ads service in a chosen mode, fresh preferences in a temporary data
// folder, a fixed 1/60 s frame and a fixed seed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_standin.h"
#include "platform/testing/temp_dir.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"
#include "stage/stage_map.h"
#include "targets/bat.h"

namespace sky::testing {

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    registerGame();
    GameManager::resetLevelState();
    Bat::batCount = 0;
    Bat::batInstantDeath = 0;
    SharedVariables::resetForTests();
    savedData_ = persistentDataPath();
    setPersistentDataPath(dir.path());
    setPrefs(Prefs::open(dir.path() / "prefs.sqlite3"));
    installSystems(engine);
  }
  void TearDown() override {
    setAds(std::make_unique<StandInAds>());
    setPrefs(nullptr);
    setPersistentDataPath(savedData_);
    GameManager::resetLevelState();
    Bat::batCount = 0;
    Bat::batInstantDeath = 0;
    SharedVariables::resetForTests();
  }

  /// The stand-in service in `mode`, as the program installs it; returns it for inspection.
  StandInAds& useAds(AdsMode mode) {
    AdsSettings settings;
    settings.mode = mode;
    auto service = std::make_unique<StandInAds>(settings);
    StandInAds& s = *service;
    setAds(std::move(service));
    return s;
  }
  /// Fresh stored preferences (a new file in the data folder) and profile fields.
  void freshProfile(const std::string& name) {
    setPrefs(Prefs::open(dir.path() / (name + ".sqlite3")));
    SharedVariables::resetForTests();
    GameManager::resetLevelState();
  }
  /// Opens a scene as the program does at launch; a stage opened directly plays as that stage.
  void launch(const std::string& scene, std::uint64_t seed = 3) {
    seedRandom(seed);
    if (scene.rfind("Stage", 0) == 0) GameManager::stageNumber = std::stoi(scene.substr(5));
    engine.loadScene(scene);
    driver.run(1);
  }
  /// Opens a stage built from a stage map document, with the real furniture and templates.
  void launchMap(const std::string& scene, const Json& map, std::uint64_t seed = 3) {
    seedRandom(seed);
    GameManager::stageNumber = std::stoi(scene.substr(5));
    engine.loadSceneFromJson(scene, stageMapToScene(map, scene + ".tmj").dump());
    driver.run(1);
  }
  GameObject* named(const std::string& name) {
    for (auto& o : engine.objects())
      if (!o->destroying() && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
  }
  bool shown(const std::string& name) { return named(name) != nullptr; }
  std::string text(const std::string& name) {
    GameObject* o = named(name);
    auto* t = o ? o->get<UIText>() : nullptr;
    return t ? t->text : std::string("<" + name + " not shown>");
  }
  GameManager* controller() { return engine.findObjectOfType<GameManager>(); }
  /// Runs until `done`, at most `seconds` of game time; returns whether it came true.
  bool runUntil(const std::function<bool()>& done, double seconds) {
    driver.runUntil(done, static_cast<int>(seconds * 60));
    return done();
  }

  TempDir dir;
  Engine engine;
  HeadlessDriver driver{engine};

 private:
  std::filesystem::path savedData_;
};

}  // namespace sky::testing
