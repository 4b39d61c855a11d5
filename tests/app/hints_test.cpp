// The newcomer's hints on the real game: the real stage furniture and hints layer, templates,
// physics and UI, a fresh profile in the store. Each hint shows once per profile, is stored the
// moment it is up and never keeps a tap from throwing; a wave held for one waits only a moment.
#include "profile/hints.h"

#include "game_fixture.h"
#include "level_fixture.h"
#include "stage/hint_card.h"
#include "targets/target.h"

namespace sky {
namespace {

class Hints : public testing::GameFixture {
 protected:
  /// A fresh profile in `name`'s store, and a session with the hints on or off.
  void freshPlayer(const std::string& name, bool hintsOn = true) {
    freshProfile(name);
    levelState().setHintsOn(hintsOn);
  }
  /// Phase 0: a bat circling at world x 2 and, if asked, a pigeon hovering at x 0 or a middle
  /// bat hovering at x -1.5; a bat in each later phase; five knives.
  void launchStage(const std::string& second) {
    testing::MapBuilder m;
    m.knifeCount = 5;
    m.target(0, "Bat", {{460, 800}, {500, 760}, {540, 800}, {500, 840}}, "loop", 1);
    if (second == "Pigeon") m.target(0, "Pigeon", {{295, 800}, {305, 800}}, "linear", 0.05f);
    if (second == "MiddleBat") m.target(0, "MiddleBat", {{145, 700}, {155, 700}}, "linear", 0.05f);
    for (int p = 1; p < 4; ++p) m.target(p, "Bat", {{200, 400}, {400, 400}}, "linear", 1);
    launchMap("Stage3", m.map());
  }
  GameObject* phase0() { return controller() ? controller()->phases[0].get() : nullptr; }
  const HintCard* card(const std::string& hint) {
    for (auto& o : engine.objects())
      if (const auto* c = o->get<HintCard>(); c && c->hint == hint) return c;
    return nullptr;
  }
  bool cardUp(const std::string& hint) {
    const HintCard* c = card(hint);
    return c && c->gameObject().activeInHierarchy();
  }
  /// Frames from the stage's start until its first wave flies.
  int framesToFirstWave() {
    const std::uint64_t start = engine.frameCount();
    EXPECT_TRUE(runUntil([&] { return phase0() && phase0()->activeSelf(); }, 6));
    return static_cast<int>(engine.frameCount() - start);
  }
};

TEST_F(Hints, AFreshProfileIsShownTapToThrowUntilTheFirstThrowThenNeverAgain) {
  freshPlayer("tap");
  launch("Stage1");
  GameManager* g = controller();
  ASSERT_TRUE(runUntil([&] { return cardUp("tap"); }, 4));
  EXPECT_FALSE(g->stopKnifeHit) << "up once the first wave can be thrown at";
  EXPECT_TRUE(hintShown("tap")) << "stored the moment it is up";
  driver.runSeconds(3);
  EXPECT_TRUE(cardUp("tap")) << "it waits for the throw";

  const int knives = levelState().currentKnifeCount();
  driver.tap({static_cast<float>(engine.screenWidth()) / 2, 300});
  driver.run(2);
  EXPECT_EQ(levelState().currentKnifeCount(), knives - 1) << "the tap on the hint threw";
  EXPECT_FALSE(cardUp("tap"));

  // The game starts again on the same store: Stage1 goes by without it.
  setPrefs(nullptr);
  setPrefs(Prefs::open(dir.path() / "tap.sqlite3"));
  useLevel().setHintsOn(true);
  launch("Stage1");
  for (int i = 0; i < 5 * 60; ++i) {
    driver.run(1);
    ASSERT_FALSE(cardUp("tap")) << "frame " << i;
  }
  EXPECT_EQ(hintsShown(), std::vector<std::string>{"tap"});
}

// The pigeon's hint is up, and stored, before the pigeon is in play; it points at where the
// pigeon flies; the wave waits for it only a moment, and only when it shows.
TEST_F(Hints, ThePigeonsRuleComesBeforeTheFirstPigeonAndItsWaveWaitsAMoment) {
  freshPlayer("without hints", false);
  launchStage("Pigeon");
  const int plain = framesToFirstWave();

  freshPlayer("pigeon");
  launchStage("Pigeon");
  const std::uint64_t start = engine.frameCount();
  ASSERT_TRUE(runUntil([&] { return cardUp("pigeon"); }, 4));
  GameObject* pigeons = phase0()->child(1);
  ASSERT_EQ(pigeons->childCount(), 1u);
  EXPECT_FALSE(pigeons->child(0)->activeInHierarchy()) << "the pigeon is not in play yet";
  EXPECT_TRUE(controller()->stopKnifeHit) << "no knife flies while it is read";
  EXPECT_TRUE(hintShown("pigeon"));
  // Over where the pigeon comes in, its arrow down at it.
  const auto* r = card("pigeon")->gameObject().get<UIRect>();
  const Vec3 pigeon = engine.camera().worldToScreen(pigeons->child(0)->position(),
                                                    engine.screenWidth(), engine.screenHeight());
  EXPECT_NEAR(r->screenX + r->screenW / 2, pigeon.x, 2);
  EXPECT_GT(r->screenY, pigeon.y);
  ASSERT_TRUE(runUntil([&] { return phase0()->activeSelf(); }, 6));
  const int held = static_cast<int>(engine.frameCount() - start) - plain;
  const float hold = card("pigeon")->holdSeconds;
  EXPECT_GT(hold, 0);
  EXPECT_LE(hold, 2) << "a moment, not a pause";
  EXPECT_NEAR(held, hold * 60, 2);
  EXPECT_TRUE(cardUp("pigeon")) << "still up while the pigeon pops in";

  // Shown once: the next pigeon stage neither shows it nor waits.
  launchStage("Pigeon");
  EXPECT_EQ(framesToFirstWave(), plain);
  EXPECT_FALSE(cardUp("pigeon"));
}

TEST_F(Hints, TheFirstBigBatBounceAndRageEachGetTheirHintOnce) {
  freshPlayer("big bat");
  launchStage("MiddleBat");
  const int frames = framesToFirstWave();
  driver.run(1);
  EXPECT_TRUE(cardUp("bigBat"));
  EXPECT_TRUE(hintShown("bigBat"));
  freshPlayer("without hints", false);
  launchStage("MiddleBat");
  EXPECT_EQ(framesToFirstWave(), frames) << "the big bat's wave does not wait";

  struct Case {
    const char* hint;
    void (*happen)(LevelState&);
  };
  const Case cases[] = {
      {"bounce", [](LevelState& l) { l.knifeBounced(); }},
      {"rage", [](LevelState& l) { l.rageStarted(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    freshPlayer(c.hint);
    launchStage("");
    ASSERT_TRUE(runUntil([&] { return !controller()->stopKnifeHit; }, 4));
    c.happen(levelState());
    driver.run(2);
    EXPECT_TRUE(cardUp(c.hint));
    EXPECT_TRUE(hintShown(c.hint));
    ASSERT_TRUE(runUntil([&] { return !cardUp(c.hint); }, 5)) << "it goes by itself";
    c.happen(levelState());
    driver.run(2);
    EXPECT_FALSE(cardUp(c.hint)) << "once";
  }

  // Two at once: the second waits its turn, and is stored only once it is up.
  freshPlayer("both");
  launchStage("");
  ASSERT_TRUE(runUntil([&] { return !controller()->stopKnifeHit; }, 4));
  levelState().knifeBounced();
  levelState().rageStarted();
  driver.run(2);
  EXPECT_TRUE(cardUp("bounce"));
  EXPECT_FALSE(cardUp("rage"));
  EXPECT_FALSE(hintShown("rage"));
  ASSERT_TRUE(runUntil([&] { return !cardUp("bounce"); }, 5));
  driver.run(1);
  EXPECT_TRUE(cardUp("rage"));
  EXPECT_TRUE(hintShown("rage"));
}

TEST_F(Hints, WithTheHintsOffNoneShowsAndNoneIsStored) {
  freshPlayer("off", false);
  launchStage("Pigeon");
  bool any = false;
  for (int i = 0; i < 8 * 60; ++i) {
    if (i == 4 * 60) levelState().rageStarted();
    driver.run(1);
    for (const char* h : {"tap", "pigeon", "bigBat", "bounce", "rage"}) any = any || cardUp(h);
  }
  EXPECT_FALSE(any);
  EXPECT_TRUE(hintsShown().empty());
}

TEST_F(Hints, AStruckPigeonIsMarkedOnTheFrameOfTheHitLongBeforeTheVerdict) {
  freshPlayer("struck", false);
  launchStage("Pigeon");
  ASSERT_TRUE(runUntil([&] { return !controller()->stopKnifeHit; }, 5));
  driver.runSeconds(1);  // the pigeon has popped in
  GameObject* pigeon = phase0()->child(1)->child(0);
  ASSERT_NE(pigeon, nullptr);
  GameObject* mark = pigeon->findChild("StruckMark");
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(mark->activeInHierarchy());
  driver.tap({static_cast<float>(engine.screenWidth()) / 2, 300});
  ASSERT_TRUE(runUntil([&] { return levelState().pigeonDead(); }, 2));
  EXPECT_TRUE(mark->activeInHierarchy()) << "on the frame the knife struck";
  EXPECT_NE(text("MessageText"), "Wrong hit !");
  ASSERT_TRUE(runUntil([&] { return text("MessageText") == "Wrong hit !"; }, 3));
}

TEST_F(Hints, HowToPlayInTheSettingsBringsEveryHintBack) {
  freshPlayer("again");
  for (std::string_view id : kHintIds) markHintShown(id);
  launch("FirstScene");
  driver.runSeconds(3);
  tapOn("SettingsButton");
  driver.runSeconds(1);
  EXPECT_FALSE(shown("HowToPlayDone"));
  tapOn("HowToPlayButton");
  EXPECT_TRUE(hintsShown().empty());
  EXPECT_TRUE(shown("HowToPlayDone"));

  launch("Stage1");
  EXPECT_TRUE(runUntil([&] { return cardUp("tap"); }, 4));
}

// Bots and tools play without the hints unless asked: the chart's runs stay as they were.
TEST(HintsOption, HeadlessRunsShowThemOnlyWhenAsked) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--hints"}, {"tap"}},
      {{"--autoplay"}, {}},
      {{"--autoplay", "--hints"}, {"tap"}},
      {{"--hints", "--no-hints"}, {}},
  };
  for (const Case& c : cases) {
    testing::TempDir data;
    std::vector<std::string> args = {
        "--headless",  "--quiet", "--assets", SKY_ASSET_DIR, "--data-dir", data.path().string(),
        "--scene",     "Stage1",  "--frames", "300",         "--seed",     "1",
        "--dump-state"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(runApp(args), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const Json state = Json::parse(out.substr(out.find('{')));
    EXPECT_EQ(state["hintsShown"].get<std::vector<std::string>>(), c.shown);
  }
}

}  // namespace
}  // namespace sky
