// One outcome per stage, on the real game: a stage whose last phase holds one bat that climbs off
// the top. The stage's only knife is thrown wide, so the failure test fires; the bat then leaves
// the play, which ends the last phase. Whichever outcome is decided first stands.
#include "game_fixture.h"

namespace sky {
namespace {

// 600 x 1600 Tiled pixels; the centre is the world origin. Phases 0 to 2 are empty (they end at
// once); in phase 3 a bat at world (2, 0) climbs straight up to y 9 at 1.5 units a second.
Json escapingBatMap() {
  auto layer = [](int phase, Json objects) {
    return Json{{"name", "phase " + std::to_string(phase)},
                {"type", "objectgroup"},
                {"objects", std::move(objects)}};
  };
  Json path = {{"id", 1},
               {"x", 500},
               {"y", 800},
               {"polyline", Json::array({{{"x", 0}, {"y", 0}}, {{"x", 0}, {"y", -900}}})}};
  Json bat = {{"id", 2},
              {"type", "Bat"},
              {"point", true},
              {"x", 500},
              {"y", 800},
              {"properties",
               Json::array({{{"name", "path"}, {"type", "object"}, {"value", 1}},
                            {{"name", "speed"}, {"type", "float"}, {"value", 1.5}},
                            {{"name", "type"}, {"type", "string"}, {"value", "MoveTowards"}}})}};
  return {{"width", 12},
          {"height", 32},
          {"tilewidth", 50},
          {"tileheight", 50},
          {"infinite", false},
          {"properties", Json::array({{{"name", "knifeCount"}, {"type", "int"}, {"value", 1}}})},
          {"layers", Json::array({layer(0, Json::array()), layer(1, Json::array()),
                                  layer(2, Json::array()), layer(3, Json::array({path, bat}))})}};
}

class StageOutcome : public testing::GameFixture {};

TEST_F(StageOutcome, TheFirstOutcomeDecidedStands) {
  struct Case {
    const char* why;
    AdsMode ads;
    bool won;  // the countdown is still up when the bat leaves: the win comes first
  };
  for (Case c : {Case{"countdown up, then won", AdsMode::AlwaysReady, true},
                 Case{"lost at once, then the last target leaves", AdsMode::NeverReady, false}}) {
    SCOPED_TRACE(c.why);
    useAds(c.ads);
    freshProfile(c.won ? "won" : "lost");
    launchMap("Stage7", escapingBatMap());
    GameManager* g = controller();
    ASSERT_TRUE(runUntil([&] { return g->phaseCount == 3 && !g->stopKnifeHit; }, 20))
        << "the last phase never began";
    driver.tap({60, 300});  // far left of the bat: a miss
    driver.run(1);
    ASSERT_EQ(GameManager::currentKnifeCount, 0);
    ASSERT_TRUE(runUntil([&] { return text("MessageText") == "Out of Knives !"; }, 3));
    EXPECT_EQ(shown("CountText"), c.won);
    EXPECT_EQ(shown("RestartButton"), !c.won);
    ASSERT_TRUE(runUntil([&] { return Bat::batCount == g->maxBats; }, 8)) << "the bat stayed";
    driver.runSeconds(12);  // past the end of any countdown

    EXPECT_FALSE(shown("CountText"));
    EXPECT_EQ(shown("NextButton"), c.won);
    EXPECT_EQ(shown("RestartButton"), !c.won);
    EXPECT_EQ(text("MessageText"), c.won ? "" : "Out of Knives !");
    EXPECT_EQ(GameManager::stageNumber, c.won ? 8 : 1);
    EXPECT_EQ(SharedVariables::bestStage, c.won ? 8 : 1);
    EXPECT_EQ(prefs().getInt("bestStage", 0), c.won ? 8 : 0);
    EXPECT_EQ(GameManager::startLoseCoinScript, false);  // consumed by the loss counter, or never
  }
}

}  // namespace
}  // namespace sky
