// Coins of the real template flying into the real counters through the physics system.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "coins/coins_score.h"
#include "coins/lose_coins.h"
#include "level/level_event_delivery.h"
#include "level_fixture.h"
#include "platform/core/components/ui.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/prefs.h"
#include "platform/physics/physics_system.h"
#include "platform/ui/ui_system.h"
#include "profile/shared_variables.h"

namespace sky {
namespace {

class CountersInFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    seedRandom(3);
    useLevel();
    engine.addSystem(std::make_unique<LevelEventDelivery>());
    engine.addSystem(std::make_unique<PhysicsSystem>());
    engine.addSystem(std::make_unique<UISystem>());
    sharedVariables().coinScore = 100;
    prefs().setInt("coinScore", 100);
    engine.loadScene("StageCoins");
    driver.run(1);
  }
  int coinsInFlight() const {
    int n = 0;
    for (auto& o : engine.objects())
      if (!o->destroying() && (o->tag == "coin" || o->tag == "lostCoin")) ++n;
    return n;
  }
  std::string label(const char* name) const {
    for (auto& o : engine.objects())
      if (o->name == name) return o->get<UIText>()->text;
    return "<none>";
  }

  Engine engine;
  HeadlessDriver driver{engine};
};

TEST_F(CountersInFlight, EveryPayoutCoinReachesTheCounter) {
  setLevelField(&LevelFields::currentKnifeCount, 2);
  levelState().stageWon();
  driver.runSeconds(3);
  ASSERT_GT(coinsInFlight(), 0);
  driver.runUntil([&] { return coinsInFlight() == 0; }, 60 * 10);
  EXPECT_EQ(coinsInFlight(), 0);
  EXPECT_EQ(label("CoinsLabel"), "120");
  EXPECT_EQ(label("KnifeCoinsValue"), "0");
  EXPECT_EQ(prefs().getInt("coinScore", -1), 120);
}

TEST_F(CountersInFlight, EveryLostCoinReachesTheLossCounter) {
  setLevelField(&LevelFields::batCoins, 5);
  levelState().runLost();
  driver.runSeconds(0.5);
  driver.runUntil([&] { return coinsInFlight() == 0; }, 60 * 10);
  EXPECT_EQ(coinsInFlight(), 0);
  EXPECT_EQ(label("LostCoinsLabel"), "5");
  EXPECT_EQ(label("LoseCoinsTotal"), "95");
  EXPECT_EQ(prefs().getInt("coinScore", -1), 95);
}

}  // namespace
}  // namespace sky
