#pragma once
// The real game in one process, headless: every behaviour and engine system, the real scenes and
// templates, the stand-in ads service in a chosen mode, fresh preferences in a temporary data
// folder, a new session (profile, level state, settings), a fixed 1/60 s frame and a fixed seed.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "level_fixture.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_standin.h"
#include "platform/services/social_sdk.h"
#include "platform/testing/temp_dir.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"
#include "stage/stage_map.h"
#include "targets/target.h"

namespace sky::testing {

/// Small stage maps in Tiled's format (600 x 1600 pixels, the centre is the world origin, 100
/// pixels a unit, Tiled y down), built by the tests that need a stage of their own.
struct MapBuilder {
  int knifeCount = 1;
  std::array<int, 4> knifesToAdd{0, 0, 0, 0};  ///< phases 1 to 3 count
  std::array<Json, 4> phases{Json::array(), Json::array(), Json::array(), Json::array()};
  std::array<Json, 4> pigeons{Json::array(), Json::array(), Json::array(), Json::array()};
  int nextId = 1;

  /// A target of `kind` on a path through `points` (Tiled pixels); returns nothing.
  void target(int phase, const std::string& kind, std::vector<std::pair<int, int>> points,
              const std::string& pathType = "linear", float speed = 1) {
    Json polyline = Json::array();
    for (auto [x, y] : points)
      polyline.push_back({{"x", x - points[0].first}, {"y", y - points[0].second}});
    const int pathId = nextId++;
    Json path = {{"id", pathId},
                 {"x", points[0].first},
                 {"y", points[0].second},
                 {"polyline", polyline},
                 {"properties",
                  Json::array({{{"name", "pathType"}, {"type", "string"}, {"value", pathType}}})}};
    Json t = {{"id", nextId++},
              {"type", kind},
              {"point", true},
              {"x", points[0].first},
              {"y", points[0].second},
              {"properties",
               Json::array({{{"name", "path"}, {"type", "object"}, {"value", pathId}},
                            {{"name", "speed"}, {"type", "float"}, {"value", speed}},
                            {{"name", "type"}, {"type", "string"}, {"value", "MoveTowards"}}})}};
    auto& layer = kind == "Pigeon" ? pigeons : phases;
    layer[static_cast<std::size_t>(phase)].push_back(path);
    layer[static_cast<std::size_t>(phase)].push_back(t);
  }
  Json map() const {
    Json layers = Json::array();
    for (int p = 0; p < 4; ++p) {
      const auto i = static_cast<std::size_t>(p);
      layers.push_back({{"name", "phase " + std::to_string(p)},
                        {"type", "objectgroup"},
                        {"objects", phases[i]}});
      if (!pigeons[i].empty())
        layers.push_back({{"name", "pigeons " + std::to_string(p)},
                          {"type", "objectgroup"},
                          {"objects", pigeons[i]}});
    }
    return {{"width", 12},      {"height", 32},      {"tilewidth", 50},
            {"tileheight", 50}, {"infinite", false}, {"properties", properties()},
            {"layers", layers}};
  }
  Json properties() const {
    Json p = Json::array({{{"name", "knifeCount"}, {"type", "int"}, {"value", knifeCount}}});
    for (int i = 1; i < 4; ++i)
      p.push_back({{"name", "phase" + std::to_string(i) + ".knifesToAdd"},
                   {"type", "int"},
                   {"value", knifesToAdd[static_cast<std::size_t>(i)]}});
    return p;
  }
};

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    registerGame();
    savedData_ = persistentDataPath();
    setPersistentDataPath(dir.path());
    setPrefs(Prefs::open(dir.path() / "prefs.sqlite3"));
    // A new session: its own profile, level state and settings.
    useProfile();
    useLevel();
    useSettings(Settings{});
    installSystems(engine);
  }
  void TearDown() override { setPersistentDataPath(savedData_); }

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
    useProfile();
    useLevel();
  }
  /// Opens a scene as the program does at launch; a stage opened directly plays as that stage.
  void launch(const std::string& scene, std::uint64_t seed = 3) {
    seedRandom(seed);
    if (scene.rfind("Stage", 0) == 0)
      setLevelField(&LevelFields::stageNumber, std::stoi(scene.substr(5)));
    engine.loadScene(scene);
    driver.run(1);
  }
  /// Opens a stage built from a stage map document, with the real furniture and templates.
  void launchMap(const std::string& scene, const Json& map, std::uint64_t seed = 3) {
    seedRandom(seed);
    setLevelField(&LevelFields::stageNumber, std::stoi(scene.substr(5)));
    engine.loadSceneFromJson(scene, stageMapToScene(map, scene + ".tmj").dump());
    driver.run(1);
  }
  GameObject* named(const std::string& name) {
    for (auto& o : engine.objects())
      if (!o->destroying() && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
  }
  /// A tap through the UI system at the centre of the named element's rectangle: the press
  /// frame, then the release frame, where a button fires.
  void tapOn(const std::string& name) {
    GameObject* o = named(name);
    ASSERT_NE(o, nullptr) << name << " is not shown";
    auto* r = o->get<UIRect>();
    ASSERT_NE(r, nullptr);
    driver.tap({r->screenX + r->screenW / 2, r->screenY + r->screenH / 2});
    driver.run(2);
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
