// The level state's verbs, the events they post and where in the frame those reach listeners.
#include "level/level_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "level/level_event_delivery.h"
#include "level/level_rules.h"
#include "level_fixture.h"
#include "platform/core/behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"

namespace sky {
namespace {

std::vector<LevelEventKind> kinds(const std::vector<LevelEvent>& events) {
  std::vector<LevelEventKind> out;
  for (const LevelEvent& e : events) out.push_back(e.kind);
  return out;
}

TEST(LevelStateTest, VerbsChangeTheirFieldsAndPostTheirEvents) {
  using K = LevelEventKind;
  struct Case {
    const char* verb;
    LevelFields before;
    void (*act)(LevelState&);
    LevelFields after;
    std::vector<K> posted;
  };
  const Case cases[] = {
      {"stageStarted",
       {.endStageAnim = true,
        .pigeonDead = true,
        .batCoins = 4,
        .correctHits = 2,
        .stopRage = true,
        .currentScore = 90,
        .batCount = 3,
        .batInstantDeath = 2},
       [](LevelState& l) { l.stageStarted(6); },
       {.currentKnifeCount = 6, .correctHits = 2, .currentScore = 90},
       {}},
      {"knifeThrown at 1",
       {.currentKnifeCount = 1},
       [](LevelState& l) { l.knifeThrown(); },
       {},
       {K::KnifeThrown}},
      {"knifeThrown at 0 stays 0", {}, [](LevelState& l) { l.knifeThrown(); }, {}, {}},
      {"hit below rage",
       {.correctHits = 2},
       [](LevelState& l) { l.hit(); },
       {.correctHits = 3},
       {}},
      {"hit stops at rage",
       {.correctHits = kRageStreak},
       [](LevelState& l) { l.hit(); },
       {.correctHits = kRageStreak},
       {}},
      {"rageStarted",
       {.correctHits = 4},
       [](LevelState& l) { l.rageStarted(); },
       {.correctHits = 4, .onFire = true},
       {K::RageStarted}},
      {"rageEnded",
       {.correctHits = 4, .onFire = true},
       [](LevelState& l) { l.rageEnded(); },
       {},
       {K::RageEnded}},
      {"streakBroken keeps the rage on",
       {.correctHits = 4, .onFire = true},
       [](LevelState& l) { l.streakBroken(); },
       {.onFire = true},
       {}},
      {"phaseCleared",
       {.currentKnifeCount = 1},
       [](LevelState& l) { l.phaseCleared(3); },
       {.currentKnifeCount = 4},
       {K::PhaseCleared}},
      {"stageWon",
       {.stageNumber = 3},
       [](LevelState& l) { l.stageWon(); },
       {.stageNumber = 4, .endStageAnim = true},
       {K::StageWon}},
      {"coinCredited",
       {.batCoins = 2},
       [](LevelState& l) { l.coinCredited(); },
       {.batCoins = 3},
       {K::CoinsEarned}},
      {"continueGranted",
       {.currentKnifeCount = 0, .pigeonDead = true},
       [](LevelState& l) { l.continueGranted(5); },
       {.currentKnifeCount = 5, .gotChance = true},
       {K::ContinueGranted}},
      {"runLost",
       {.stageNumber = 7, .batCoins = 3},
       [](LevelState& l) { l.runLost(); },
       {.batCoins = 3, .startLoseCoinScript = true, .stopRage = true},
       {K::RunLost}},
      {"restarted keeps a wrong hit",
       {.detectedWrongHit = true,
        .correctHits = 3,
        .onFire = true,
        .currentScore = 40,
        .gotChance = true},
       [](LevelState& l) { l.restarted(); },
       {.detectedWrongHit = true},
       {}},
      {"leftToMenu keeps the streak",
       {.stageNumber = 5, .correctHits = 3, .onFire = true, .currentScore = 40, .gotChance = true},
       [](LevelState& l) { l.leftToMenu(); },
       {.correctHits = 3},
       {}},
      {"knifeBounced is a wrong hit",
       {.correctHits = 2},
       [](LevelState& l) { l.knifeBounced(); },
       {.detectedWrongHit = true, .correctHits = 2},
       {K::KnifeBounced}},
      {"pigeonStruck",
       {.correctHits = 2},
       [](LevelState& l) { l.pigeonStruck(); },
       {.pigeonDead = true, .correctHits = 2},
       {K::PigeonStruck}},
      {"wavePrepared",
       {.batCount = 2, .batInstantDeath = 1},
       [](LevelState& l) { l.wavePrepared(); },
       {},
       {}},
      {"killsCleared",
       {.batCount = 2, .batInstantDeath = 1},
       [](LevelState& l) { l.killsCleared(); },
       {.batCount = 2},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    LevelState level(c.before);
    c.act(level);
    const LevelFields& f = level.fields();
    const LevelFields& e = c.after;
    EXPECT_EQ(f.detectedWrongHit, e.detectedWrongHit);
    EXPECT_EQ(f.stageNumber, e.stageNumber);
    EXPECT_EQ(f.currentKnifeCount, e.currentKnifeCount);
    EXPECT_EQ(f.endStageAnim, e.endStageAnim);
    EXPECT_EQ(f.pigeonDead, e.pigeonDead);
    EXPECT_EQ(f.batCoins, e.batCoins);
    EXPECT_EQ(f.startLoseCoinScript, e.startLoseCoinScript);
    EXPECT_EQ(f.correctHits, e.correctHits);
    EXPECT_EQ(f.onFire, e.onFire);
    EXPECT_EQ(f.stopRage, e.stopRage);
    EXPECT_EQ(f.currentScore, e.currentScore);
    EXPECT_EQ(f.gotChance, e.gotChance);
    EXPECT_EQ(f.batCount, e.batCount);
    EXPECT_EQ(f.batInstantDeath, e.batInstantDeath);
    EXPECT_EQ(kinds(level.queued()), c.posted);
  }
}

// A listener that records what it hears, and posts a new event the first time.
class Ear final : public Behaviour {
 public:
  std::vector<std::string> heard;
  void start() override {
    levelState().listen(*this, [this](const LevelEvent& e) {
      heard.push_back(e.kind == LevelEventKind::StageWon ? "won" : "other");
      if (heard.size() == 1) levelState().coinCredited();
    });
  }
};

TEST(LevelStateTest, EventsReachRunningListenersOnlyAtTheFramePointBeforeFrameSteps) {
  Engine engine;
  engine.addSystem(std::make_unique<LevelEventDelivery>());
  useLevel();
  HeadlessDriver driver(engine);
  Ear& awake = engine.createObject("awake").add<Ear>();
  GameObject& sleeping = engine.createObject("sleeping");
  Ear& asleep = sleeping.add<Ear>();
  GameObject& gone = engine.createObject("gone");
  gone.add<Ear>();
  driver.run(1);  // start steps: all three listen
  sleeping.setActive(false);
  engine.destroy(gone);
  driver.run(1);

  levelState().stageWon();
  EXPECT_TRUE(awake.heard.empty()) << "posting does not deliver";
  driver.run(1);
  EXPECT_EQ(awake.heard, (std::vector<std::string>{"won"}));
  EXPECT_TRUE(asleep.heard.empty()) << "an inactive object's behaviour runs no frame step";
  ASSERT_EQ(levelState().queued().size(), 1u) << "posted during delivery: waits for the next";
  driver.run(1);
  EXPECT_EQ(awake.heard, (std::vector<std::string>{"won", "other"}));
  EXPECT_TRUE(levelState().queued().empty());
}

}  // namespace
}  // namespace sky
