// The screens around a stage's outcome on the real game (the real furniture, templates, physics
// and UI): the continue offer and the lost run's panel dim the field, the verdict leaves with a
// continue, the stage-clear tally is labelled and then leaves, the last authored stage ends with
// the finale, and the score floats are drawn over the coin bursts.
#include "game_fixture.h"
#include "level_fixture.h"
#include "platform/core/components/render.h"

namespace sky {
namespace {

class StageScreens : public testing::GameFixture {
 protected:
  /// One knife; in phase 0 a bat circling at world x 2 that a wide throw misses.
  void launchStayingBat() {
    testing::MapBuilder m;
    m.target(0, "Bat", {{460, 800}, {500, 760}, {540, 800}, {500, 840}}, "loop", 1);
    for (int p = 1; p < 4; ++p) m.target(p, "Bat", {{200, 400}, {400, 400}}, "linear", 1);
    launchMap("Stage3", m.map());
    ASSERT_TRUE(runUntil([&] { return !controller()->stopKnifeHit; }, 5)) << "no first wave";
    driver.runSeconds(1);
  }
  /// Phases 0 to 2 empty; in phase 3 a bat climbs off the top: the stage is won with the knives
  /// still in hand.
  void launchEscapingBat(const std::string& scene, int knives) {
    testing::MapBuilder m;
    m.knifeCount = knives;
    m.target(3, "Bat", {{500, 800}, {500, -100}}, "linear", 1.5f);
    launchMap(scene, m.map());
  }
  void throwWide() {
    driver.tap({60, 300});
    driver.run(1);
  }
  bool won() { return controller() && controller()->stageWon; }
  GameObject* any(const std::string& name) {
    for (auto& o : engine.objects())
      if (!o->destroying() && o->name == name) return o.get();
    return nullptr;
  }
  Color textColour(const std::string& name) { return any(name)->get<UIText>()->color; }
};

struct DimCase {
  const char* why;
  AdsMode ads;
  const char* panel;  // what the shade must be under
};

// Targets fly on behind an offer or a panel: the shade covers the whole screen, under the offer's
// and the panel's texts and over the field.
TEST_F(StageScreens, TheContinueOfferAndTheLostRunsPanelDimTheField) {
  for (DimCase c : {DimCase{"continue offer", AdsMode::AlwaysReady, "CountText"},
                    DimCase{"lost run", AdsMode::NeverReady, "RestartButton"}}) {
    SCOPED_TRACE(c.why);
    useAds(c.ads);
    freshProfile(c.why);
    launchStayingBat();
    EXPECT_FALSE(shown("Shade"));
    throwWide();
    ASSERT_TRUE(runUntil([&] { return shown(c.panel); }, 3));
    ASSERT_TRUE(shown("Shade"));
    const GameObject* shade = named("Shade");
    const UIRect* r = shade->get<UIRect>();
    EXPECT_LE(r->screenX, 0);
    EXPECT_LE(r->screenY, 0);
    EXPECT_GE(r->screenX + r->screenW, static_cast<float>(engine.screenWidth()));
    EXPECT_GE(r->screenY + r->screenH, static_cast<float>(engine.screenHeight()));
    EXPECT_GE(shade->get<UIImage>()->color.a, 0.5f);
    // Drawn first on its canvas, under every text; the coin panel's canvas draws above it.
    const GameObject* canvas = shade->parent();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->child(0), shade);
    EXPECT_GE(any("CoinsCanvas")->get<Canvas>()->sortingOrder, canvas->get<Canvas>()->sortingOrder);
  }
}

// The offer says one thing: watch a video to continue, and what that keeps.
TEST_F(StageScreens, TheContinueOfferSaysWatchAVideoToContinueAndWhatItKeeps) {
  useAds(AdsMode::AlwaysReady);
  launchStayingBat();
  throwWide();
  ASSERT_TRUE(runUntil([&] { return shown("CountText"); }, 3));
  EXPECT_EQ(text("ContinueTitle"), "Watch a video to continue");
  EXPECT_EQ(text("KeepCoinsText"), "You keep your score");
  EXPECT_EQ(text("MessageText"), "Out of Knives !");
}

// After a watched continue play goes on: the verdict and the shade leave with the offer, and
// stay away.
TEST_F(StageScreens, AWatchedContinueTakesTheVerdictAndTheShadeAway) {
  StandInAds& service = useAds(AdsMode::AlwaysReady);
  launchStayingBat();
  throwWide();
  ASSERT_TRUE(runUntil([&] { return shown("CountText"); }, 3));
  tapOn("ContinueButton");
  ASSERT_TRUE(runUntil([&] { return !service.showing(); }, 5));
  ASSERT_TRUE(runUntil([&] { return levelState().gotChance(); }, 1.1));
  for (int second = 0; second < 3; ++second) {
    SCOPED_TRACE(second);
    EXPECT_EQ(text("MessageText"), "");
    EXPECT_FALSE(shown("Shade"));
    EXPECT_FALSE(shown("CountText"));
    driver.runSeconds(1);
  }
}

// While the coins of the knives left fly, their count says what it is; emptied, it leaves (no
// stray "0" on the won stage's screen).
TEST_F(StageScreens, TheStageClearTallyIsLabelledAndLeavesWhenEmptied) {
  useAds(AdsMode::NeverReady);
  launchEscapingBat("Stage7", 3);
  ASSERT_TRUE(runUntil([&] { return won(); }, 20)) << "the bat never left";
  ASSERT_TRUE(runUntil([&] { return shown("KnifeCoinsValue"); }, 4));
  EXPECT_EQ(text("KnifeCoinsValue"), "30");
  EXPECT_EQ(text("KnifeCoinsCaption"), "KNIFE BONUS");
  EXPECT_TRUE(shown("KnifeCoinsIcon"));
  ASSERT_TRUE(runUntil([&] { return text("KnifeCoinsValue") == "0"; }, 3));
  EXPECT_TRUE(runUntil([&] { return !shown("KnifeCoinsValue"); }, 1));
  driver.runSeconds(5);
  EXPECT_FALSE(shown("KnifeCoinsValue"));
  EXPECT_FALSE(shown("KnifeCoinsCaption"));
  EXPECT_TRUE(shown("NextButton"));
}

struct FinaleCase {
  const char* button;
  const char* opens;
};

// The last authored stage ends the campaign with a finale of its own: rage off, its own colour
// (neither the failure red nor the stage-clear gold), a celebration, the best score and buttons
// that say what they do; the endless stages go on from it.
TEST_F(StageScreens, TheLastAuthoredStageEndsWithTheFinale) {
  const int last = lastStageNumber();
  ASSERT_GE(last, 1);
  const std::string next = "Stage" + std::to_string(last + 1);
  for (FinaleCase c : {FinaleCase{"FinaleGoOn", next.c_str()}, {"FinaleMenu", "FirstScene"}}) {
    SCOPED_TRACE(c.button);
    useAds(AdsMode::NeverReady);
    freshProfile(c.button);
    launchEscapingBat("Stage" + std::to_string(last), 2);
    // In rage when the stage is won: its flames burning.
    setLevelField(&LevelFields::correctHits, 4);
    setLevelField(&LevelFields::onFire, true);
    GameObject* flames = any("RageFire")->child(0);
    flames->setActive(true);
    ASSERT_TRUE(runUntil([&] { return won(); }, 20)) << "the bat never left";
    ASSERT_TRUE(runUntil([&] { return shown("Finale"); }, 4));

    EXPECT_FALSE(levelState().onFire());
    EXPECT_EQ(levelState().correctHits(), 0);
    EXPECT_FALSE(flames->activeSelf()) << "the rage flames still burn";
    EXPECT_EQ(text("MessageText"), "");
    EXPECT_EQ(text("FinaleTitle"), "Run Complete !");
    const Color own = textColour("FinaleTitle");
    for (const char* other : {"MessageText", "StageClearTitle"}) {
      const Color c2 = textColour(other);
      EXPECT_FALSE(own.r == c2.r && own.g == c2.g && own.b == c2.b) << "the colour of " << other;
    }
    EXPECT_FALSE(shown("StageClear"));
    EXPECT_FALSE(shown("NextButton"));
    EXPECT_TRUE(shown("FinaleConfetti"));
    EXPECT_TRUE(shown("FinaleWash"));
    EXPECT_EQ(text("FinaleCleared"), "All " + std::to_string(last) + " stages cleared");
    EXPECT_EQ(text("FinaleBest"), "Best score: " + std::to_string(sharedVariables().bestScore));
    EXPECT_EQ(text("FinaleGoOnLabel"), "Go on to " + next);
    EXPECT_EQ(text("FinaleMenuLabel"), "Menu");

    tapOn(c.button);
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == c.opens; }, 5));
  }
}

// A kill's "+10" rises through the coins it lets fly: the float is drawn over them.
TEST_F(StageScreens, ScoreFloatsAreDrawnOverCoinBursts) {
  useAds(AdsMode::NeverReady);
  launchEscapingBat("Stage7", 1);
  GameObject* text = engine.instantiate(engine.loadTemplate("FloatingText"), {0, 0, 0});
  GameObject* coin = engine.instantiate(engine.loadTemplate("Coin"), {0, 0, 0});  // made later
  ASSERT_NE(text, nullptr);
  ASSERT_NE(coin, nullptr);
  driver.run(1);  // the float's start step sets its order
  EXPECT_LT(coin->get<SpriteRenderer>()->sortingOrder, text->get<TextMesh>()->sortingOrder);
}

}  // namespace
}  // namespace sky
