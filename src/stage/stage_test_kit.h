#pragma once
// A tiny stage scene for the stage controller tests: the controller, its UI as plain objects,
// four phases of stand-in targets (bare objects the tests "kill" by raising the counters and
// destroying them), a knife template in a temporary asset folder, a fake advertising service,
// fresh preferences, all run by the headless driver at a fixed 1/60 s.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "knife/knife.h"
#include "level/level_event_delivery.h"
#include "level_fixture.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/assets.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_service.h"
#include "platform/services/ads_standin.h"
#include "platform/testing/temp_dir.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"
#include "stage/phase.h"
#include "targets/target.h"

namespace sky::stage_test {

/// The advertising service as the stage sees it: readiness by a flag, shows counted, results
/// delivered on demand to listeners whose objects still exist (as the real service does).
class FakeAds : public AdsService {
 public:
  // Read by isReady alone: show still counts a call while this is false.
  bool ready = true;
  int shows = 0;
  std::string lastShown;

  void initialize(const std::string&, bool) override {}
  void addListener(Behaviour& owner, AdsListener& listener) override {
    // The listener is kept as a bare pointer, so it must live as long as its owner, whose Ref is
    // what finish tests. Nothing filters duplicates: a listener added twice is called twice.
    listeners_.push_back({Ref<Component>(&owner), &listener});
  }
  bool isReady(const std::string& placement) const override {
    // Any other placement is reported as not ready, even with the flag set.
    return ready && placement == "rewardedVideo";
  }
  void show(const std::string& placement) override {
    // No listener is called from here; the result arrives only when the test calls finish.
    ++shows;
    lastShown = placement;
  }
  // Stays false even between show and finish.
  bool showing() const override { return false; }

  void finish(const std::string& placement, ShowResult result) {
    // A callback may register new listeners, and growing listeners_ during the loop would
    // invalidate its iterators. Listeners added that way first hear the next finish. The owner is
    // tested just before each call, so one destroyed by an earlier callback is skipped.
    auto snapshot = listeners_;
    for (auto& l : snapshot)
      if (l.owner) l.listener->OnAdsDidFinish(placement, result);
  }
  // Entries are never removed, so listeners whose owners are gone still count.
  std::size_t listenerCount() const { return listeners_.size(); }

 private:
  struct Listener {
    Ref<Component> owner;
    AdsListener* listener;
  };
  std::vector<Listener> listeners_;
};

/// What the fixture stage holds.
struct StageSetup {
  int knifeCount = 3;
  // Indexed by phase number, like knifesToAdd. A 0 gives a phase whose Targets object has no
  // children.
  std::array<int, 4> targets{1, 1, 1, 1};
  std::array<int, 4> knifesToAdd{0, 2, 2, 2};
  // Number of icon objects built, independent of knifeCount, so a test can have more knives than
  // icons or fewer.
  int knifeIcons = 16;
  // Becomes the scale of the background object, which the controller's `resolution` field points
  // to.
  Vec3 resolutionScale{1, 1, 1};
  int backgroundSet = -1;
  /// BackgroundManager's `sets` (none: the layers only).
  std::vector<std::string> sets{};
  /// BackgroundManager's `glow` (the sets' rage pictures; none: rage shows the set's sky).
  std::vector<std::string> glow{};
};

inline Json uiText(const std::string& id, const std::string& text = "", bool active = true,
                   bool animator = false) {
  // The doubled braces matter: Json::array takes a list of elements, and here its single element
  // is the UIText object.
  Json comps = Json::array({{{"type", "UIText"}, {"text", text}}});
  if (animator) comps.push_back({{"type", "Animator"}});
  return {{"id", id}, {"name", id}, {"active", active}, {"components", comps}};
}

inline Json plain(const std::string& id, bool active = true, bool animator = false) {
  Json o = {{"id", id}, {"name", id}, {"active", active}};
  // Without an animator the object has no components entry at all. The fixture's triggers needs an
  // object built with one.
  if (animator) o["components"] = Json::array({{{"type", "Animator"}}});
  return o;
}

/// The stage scene document for a setup.
inline Json stageScene(const StageSetup& s) {
  Json objects = Json::array();
  objects.push_back(
      {{"id", "GameManager"},
       {"name", "GameManager"},
       {"components", Json::array({{{"type", "AudioSource"}},
                                   {{"type", "GameManager"},
                                    {"restartButton", "restart"},
                                    {"backButton", "back"},
                                    {"nextButton", "next"},
                                    {"phases", {"phase0", "phase1", "phase2", "phase3"}},
                                    {"betweenPhases", "between"},
                                    {"phaseIcons", "phaseIcons"},
                                    {"colors", Json::array({{1, 0.8, 0, 1}, {0.3, 0.3, 0.3, 1}})},
                                    {"stageText", "stageText"},
                                    {"winLight", "winLight"},
                                    {"stageClear", "stageClear"},
                                    {"payoutText", "payout"},
                                    {"perfectText", "perfectText"},
                                    {"keepCoinsText", "keepCoins"},
                                    {"knifesAddedText", "knifesAdded"},
                                    {"message", "message"},
                                    {"currentScoreText", "score"},
                                    {"knifeIconColor", {0.9, 0.95, 1, 1}},
                                    {"loseCoinUI", "loseCoinUI"},
                                    {"winAudio", "win"},
                                    {"loseAudio", "lose"},
                                    {"countText", "countText"},
                                    {"shade", "shade"},
                                    {"finale", "finale"},
                                    {"finaleBestText", "finaleBest"},
                                    {"finaleClearedText", "finaleCleared"},
                                    {"finaleGoOnLabel", "finaleGoOn"},
                                    {"celebration", "celebration"},
                                    {"knifeCount", s.knifeCount},
                                    {"backgroundSet", s.backgroundSet},
                                    {"resolution", "background"}}})}});

  Json stageBg = {
      {"id", "stageBackground"},
      {"name", "stageBackground"},
      {"active", false},
      {"children",
       Json::array(
           {{{"id", "backLayer"},
             {"name", "backLayer"},
             {"components", Json::array({{{"type", "SpriteRenderer"}}})},
             {"children",
              Json::array(
                  {{{"name", "Glow"}, {"components", Json::array({{{"type", "SpriteRenderer"}}})}},
                   {{"name", "Raging"},
                    {"components", Json::array({{{"type", "SpriteRenderer"}}})}}})}},
            {{"id", "mountLayer"},
             {"name", "mountLayer"},
             {"components", Json::array({{{"type", "SpriteRenderer"}}})}}})}};
  Json manager = {{"type", "BackgroundManager"},
                  {"back", {"bg_back_0", "bg_back_1", "bg_back_2"}},
                  {"mount", {"bg_mount_0", "bg_mount_1", "bg_mount_2"}}};
  manager["sets"] = s.sets;
  manager["glow"] = s.glow;
  manager["raging"] = Json::array();
  objects.push_back({{"id", "background"},
                     {"name", "background"},
                     {"tag", "resolution"},
                     {"scale", {s.resolutionScale.x, s.resolutionScale.y, s.resolutionScale.z}},
                     {"components", Json::array({manager})},
                     {"children", Json::array({plain("menuBackground"), stageBg})}});

  objects.push_back({{"id", "perfect"},
                     {"name", "perfect"},
                     {"tag", "perfect"},
                     {"children", Json::array({plain("badge", false)})}});

  Json icons = Json::array();
  for (int i = 0; i < s.knifeIcons; ++i)
    icons.push_back(
        {{"name", "icon" + std::to_string(i)},
         {"components", Json::array({{{"type", "UIImage"}, {"color", {1, 1, 1, 1}}}})}});
  objects.push_back(
      {{"id", "knifeIcons"}, {"name", "knifeIcons"}, {"tag", "KnifeIcons"}, {"children", icons}});

  Json phaseIcons = Json::array();
  for (int i = 0; i < 4; ++i)
    phaseIcons.push_back(
        {{"name", "phaseIcon" + std::to_string(i)},
         {"components", Json::array({{{"type", "UIImage"}, {"color", {0.2, 0.2, 0.2, 1}}}})}});
  objects.push_back({{"id", "phaseIcons"},
                     {"name", "phaseIcons"},
                     {"components", Json::array({{{"type", "Animator"}}})},
                     {"children", phaseIcons}});

  Json indicators = Json::array();
  for (int i = 0; i < 8; ++i) indicators.push_back({{"name", "indicator" + std::to_string(i)}});
  objects.push_back(
      {{"id", "between"}, {"name", "between"}, {"active", false}, {"children", indicators}});

  objects.push_back(uiText("knifesAdded"));
  objects.push_back(uiText("message"));
  objects.push_back(uiText("score", "", true, true));
  objects.push_back(uiText("stageText", "", true, true));
  objects.push_back(uiText("countText", "", false));
  objects.push_back(plain("winLight", false));
  objects.push_back(plain("stageClear", false));
  objects.push_back(uiText("payout"));
  objects.push_back(uiText("perfectText", "", false));
  objects.push_back(uiText("keepCoins"));
  objects.push_back(plain("next", false, true));
  objects.push_back(plain("back", false, true));
  objects.push_back(plain("restart", false, true));
  objects.push_back(plain("loseCoinUI", false));
  objects.push_back(plain("shade", false));
  objects.push_back(plain("finale", false));
  objects.push_back(plain("celebration", false));
  objects.push_back(uiText("finaleBest"));
  objects.push_back(uiText("finaleCleared"));
  objects.push_back(uiText("finaleGoOn"));

  for (int p = 0; p < 4; ++p) {
    Json targets = Json::array();
    for (int t = 0; t < s.targets[static_cast<std::size_t>(p)]; ++t)
      targets.push_back({{"name", "target" + std::to_string(p) + "_" + std::to_string(t)}});
    std::string id = "phase" + std::to_string(p);
    objects.push_back(
        {{"id", id},
         {"name", id},
         {"active", false},
         {"components",
          Json::array(
              {{{"type", "Phase"}, {"knifesToAdd", s.knifesToAdd[static_cast<std::size_t>(p)]}}})},
         {"children", Json::array({{{"name", "Targets"}, {"children", targets}}})}});
  }
  return {{"objects", objects}};
}

class StageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    engine.addSystem(std::make_unique<LevelEventDelivery>());
    savedAssets_ = assetDir();
    savedData_ = persistentDataPath();
    setAssetDir(dir.path());
    setPersistentDataPath(dir.path());
    std::filesystem::create_directories(dir / "templates");
    std::filesystem::create_directories(dir / "scenes");
    writeKnifeTemplate("1)knife Variant");
    // The stage reads its weapons' template names from the real catalogue.
    std::filesystem::create_directories(dir / "catalogues");
    std::filesystem::copy_file(savedAssets_ / "catalogues" / "weapons.json",
                               dir / "catalogues" / "weapons.json");
    writeFile("scenes/FirstScene.json", R"({"objects": []})");
    auto fake = std::make_unique<FakeAds>();
    adsFake = fake.get();
    setAds(std::move(fake));
    seedRandom(3);
  }
  void TearDown() override {
    setAssetDir(savedAssets_);
    setPersistentDataPath(savedData_);
  }

  void writeFile(const std::string& relative, const std::string& text) {
    std::ofstream(dir / relative) << text;
  }
  /// A knife whose own behaviour is switched off: it stays where it was thrown, so it never
  /// judges a miss of its own during these tests.
  void writeKnifeTemplate(const std::string& name) {
    // The tag is what knivesInScene counts, and Bat::accepts looks for the same one.
    Json knife = {
        {"name", name},
        {"tag", "knife"},
        {"components",
         Json::array({{{"type", "TrailRenderer"}, {"enabled", false}},
                      {{"type", "AudioSource"}, {"clip", "throw"}, {"playOnAwake", true}},
                      {{"type", "Knife"}, {"enabled", false}, {"onFireSound", "fire_throw"}}})},
        {"children", Json::array({{{"name", "flames"}, {"active", false}}})}};
    writeFile("templates/" + name + ".json", knife.dump());
  }
  /// Writes the fixture as a scene file, so that the controller's own scene loads find it.
  void writeStageScene(const std::string& name, const StageSetup& s) {
    writeFile("scenes/" + name + ".json", stageScene(s).dump());
  }
  /// Loads the fixture stage and runs the frame in which the controller starts.
  GameManager& loadStage(const StageSetup& s = {}, const std::string& name = "Stage1") {
    // The JSON is passed in directly, so no scene file is written; a test in which the controller
    // reloads the stage needs writeStageScene as well. After such a reload, fetch the controller
    // again with gm() instead of keeping this reference.
    engine.loadSceneFromJson(name, stageScene(s).dump());
    driver.run(1);
    return gm();
  }

  GameManager& gm() { return *engine.findObjectOfType<GameManager>(); }
  GameObject& object(const std::string& name) {
    // Returns the first match and skips objects being destroyed, so a dying namesake is not
    // picked. Inactive objects are found too, which waitForWave relies on. A missing name throws.
    for (auto& o : engine.objects())
      if (!o->destroying() && o->name == name) return *o;
    throw std::runtime_error("no object " + name);
  }
  GameObject& phase(int i) { return object("phase" + std::to_string(i)); }
  std::string text(const std::string& name) { return object(name).get<UIText>()->text; }
  int triggers(const std::string& name, const std::string& trigger) {
    return object(name).get<Animator>()->triggerCount(trigger);
  }
  UIImage& icon(int i) { return *object("icon" + std::to_string(i)).get<UIImage>(); }
  AudioSource& controllerAudio() { return *gm().gameObject().get<AudioSource>(); }

  /// Runs frames until the phase's wave is shown (throwing is then allowed).
  void waitForWave(int i) {
    driver.runUntil([&] { return phase(i).activeSelf(); }, 400);
    ASSERT_TRUE(phase(i).activeSelf()) << "phase " << i << " never shown";
  }
  /// A target of the wave is struck: it counts as killed now and as gone when it is destroyed.
  void killAndRemoveAll(int i) {
    GameObject* targets = phase(i).child(0);
    std::vector<GameObject*> all(targets->children().begin(), targets->children().end());
    for (GameObject* t : all) {
      setLevelField(&LevelFields::batInstantDeath, levelState().batInstantDeath() + 1);
      setLevelField(&LevelFields::batCount, levelState().batCount() + 1);
      engine.destroy(*t);
    }
  }
  /// A tap in the next frame, then that frame.
  void tapAndStep(Vec2 screen = {540, 900}) {
    driver.tap(screen);
    driver.run(1);
  }
  int knivesInScene() {
    int n = 0;
    for (auto& o : engine.objects())
      if (!o->destroying() && o->tag == "knife") ++n;
    return n;
  }

  // Members are destroyed in reverse order, so the driver goes before the engine it refers to, and
  // the folder outlives both.
  sky::testing::TempDir dir;
  Engine engine;
  HeadlessDriver driver{engine};
  FakeAds* adsFake = nullptr;

 private:
  std::filesystem::path savedAssets_, savedData_;
};

}  // namespace sky::stage_test
