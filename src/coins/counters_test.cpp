// The coin counter and the coin-loss counter of the real StageCoins furniture: crediting bat
// coins, the stage-end payout and taking coins back after a lost run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "coins/coin.h"
#include "coins/coins_score.h"
#include "coins/lose_coins.h"
#include "level/level_event_delivery.h"
#include "level_fixture.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/audio.h"
#include "platform/core/components/physics.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/prefs.h"
#include "platform/ui/ui_system.h"
#include "profile/shared_variables.h"

namespace sky {
namespace {

class Counters : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    seedRandom(11);
    useLevel();
    engine.addSystem(std::make_unique<LevelEventDelivery>());
  }
  /// Loads the furniture with `coins` already in the profile and stored.
  void loadWith(int coins) {
    sharedVariables().coinScore = coins;
    prefs().setInt("coinScore", coins);
    engine.loadSceneFromJson("CountersFixture", R"({"include": ["StageCoins"], "objects": [
      {"id": "KnifeRow", "name": "KnifeRow", "components": [
        {"type": "Animator", "enabled": false, "controller": "none"}]}],
      "patch": [{"id": "CoinsScore", "component": "CoinsScore",
                 "fields": {"knifeList": "KnifeRow"}}]})");
    driver.run(1);
    counter = engine.findWithTag("coinsScore")->get<CoinsScore>();
    loss = engine.findWithTag("loseCoin")->get<LoseCoins>();
  }
  /// A coin object of that kind reaching a counter.
  void arrive(Behaviour& at, const std::string& tag) {
    GameObject& c = engine.createObject("arriving " + tag);
    c.tag = tag;
    at.onTriggerEnter(c.add<CircleCollider2D>());
  }
  std::vector<GameObject*> live(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : engine.objects())
      if (!o->destroying() && o->tag == tag) out.push_back(o.get());
    return out;
  }
  int stored() const { return prefs().getInt("coinScore", -1); }
  std::string label(const char* id) const {
    for (auto& o : engine.objects())
      if (o->name == id) return o->get<UIText>()->text;
    return "<none>";
  }

  Engine engine;
  HeadlessDriver driver{engine};
  CoinsScore* counter = nullptr;
  LoseCoins* loss = nullptr;
};

TEST_F(Counters, EveryOtherBatCoinIsCreditedAcrossBats) {
  loadWith(40);
  EXPECT_EQ(label("CoinsLabel"), "40");
  const int plays = counter->gameObject().get<AudioSource>()->playCount();
  struct Bat {
    int credited;
  };
  // Five coins per bat; the alternation carries over from one bat to the next.
  const Bat bats[] = {{3}, {2}, {3}};
  int total = 40;
  for (const Bat& b : bats) {
    for (int i = 0; i < 5; ++i) arrive(*counter, "coinBat");
    total += b.credited;
    EXPECT_EQ(sharedVariables().coinScore, total);
    EXPECT_EQ(stored(), total);
    EXPECT_EQ(label("CoinsLabel"), std::to_string(total));
  }
  EXPECT_EQ(levelState().batCoins(), 8);
  EXPECT_EQ(counter->gameObject().get<AudioSource>()->playCount() - plays, 15);
  EXPECT_EQ(live("coinBat").size(), 0u) << "every arriving coin is swallowed";
}

TEST_F(Counters, ACreditedBatCoinIsStoredAtOnceAndOtherTagsAreIgnored) {
  loadWith(0);
  arrive(*counter, "coinBat");
  EXPECT_EQ(stored(), 1);
  // The toggle is now set, so the next bat coin would go uncredited. Foreign tags below must not
  // flip it.
  EXPECT_TRUE(counter->reduce);
  arrive(*counter, "lostCoin");
  arrive(*counter, "knife");
  EXPECT_EQ(stored(), 1);
  EXPECT_TRUE(counter->reduce);
  // An ignored coin is left alive, not destroyed.
  EXPECT_EQ(live("lostCoin").size(), 1u);
}

TEST_F(Counters, AWonStagePaysTenPerKnifeAtOnceThenLetsTheCoinsFly) {
  loadWith(100);
  GameObject* value = counter->knifeCoinsValue.get();
  ASSERT_NE(value, nullptr);
  Animator* row = counter->knifeList->get<Animator>();
  setLevelField(&LevelFields::currentKnifeCount, 3);
  setLevelField(&LevelFields::currentScore, 50);
  levelState().stageWon();

  driver.run(1);
  EXPECT_FALSE(levelState().endStageAnim());
  EXPECT_EQ(sharedVariables().coinScore, 130);
  EXPECT_EQ(stored(), 130) << "stored before any coin flies";
  EXPECT_EQ(levelState().currentScore(), 80);
  EXPECT_EQ(label("KnifeCoinsValue"), "30");
  EXPECT_EQ(label("CoinsLabel"), "100");
  const double paidAt = engine.time();

  driver.runUntil([&] { return value->activeSelf(); }, 400);
  EXPECT_NEAR(engine.time() - paidAt, 1.3, 1e-6);
  EXPECT_TRUE(row->enabled());
  EXPECT_TRUE(live("coin").empty());

  driver.runUntil([&] { return !live("coin").empty(); }, 400);
  const double firstCoin = engine.time() - paidAt;
  EXPECT_GE(firstCoin, 2.41 - 1e-6);
  EXPECT_LT(firstCoin, 2.41 + 1.0 / 60);
  EXPECT_EQ(label("KnifeCoinsValue"), "29");
  // Then one coin per frame: the 0.01 s waits are shorter than a frame.
  for (int n = 2; n <= 30; ++n) {
    driver.run(1);
    EXPECT_EQ(live("coin").size(), static_cast<std::size_t>(n));
    EXPECT_EQ(label("KnifeCoinsValue"), std::to_string(30 - n));
  }
  EXPECT_TRUE(value->activeSelf());
  driver.runSeconds(1);
  EXPECT_EQ(live("coin").size(), 30u);
  EXPECT_FALSE(value->activeSelf()) << "the emptied count stays on the screen as a stray 0";

  // Stage-end coins fly to the counter, set off by the real Coin, and only count the label up.
  for (GameObject* c : live("coin")) {
    ASSERT_TRUE(c->get<Coin>()->enabled());
    EXPECT_EQ(c->get<Coin>()->tragetObject.get(), &counter->gameObject());
  }
  int shown = 100;
  for (GameObject* c : live("coin")) {
    counter->onTriggerEnter(*c->get<CircleCollider2D>());
    EXPECT_EQ(label("CoinsLabel"), std::to_string(++shown));
  }
  EXPECT_EQ(shown, 130);
  EXPECT_EQ(stored(), 130);
  EXPECT_EQ(levelState().batCoins(), 0);
}

TEST_F(Counters, AWonStageWithNoKnifeLeftPaysNothingButStillShowsTheRowAWhile) {
  loadWith(100);
  setLevelField(&LevelFields::currentKnifeCount, 0);
  levelState().stageWon();
  driver.runSeconds(2.5);
  EXPECT_TRUE(counter->knifeList->get<Animator>()->enabled());
  EXPECT_TRUE(counter->knifeCoinsValue->activeSelf());
  EXPECT_EQ(label("KnifeCoinsValue"), "0");
  driver.runSeconds(0.5);
  EXPECT_FALSE(counter->knifeCoinsValue->activeSelf());
  EXPECT_TRUE(live("coin").empty());
  EXPECT_EQ(stored(), 100);
}

TEST_F(Counters, ALostRunTakesTheBatCoinsBackAtOnceAndCountsThemIn) {
  loadWith(50);
  setLevelField(&LevelFields::batCoins, 7);
  levelState().runLost();
  driver.run(1);
  EXPECT_FALSE(levelState().startLoseCoinScript());
  EXPECT_EQ(sharedVariables().coinScore, 43);
  EXPECT_EQ(stored(), 43);
  EXPECT_TRUE(live("lostCoin").empty());

  // One lost coin every 0.03 s (every second frame), the total label counting down.
  for (int n = 1; n <= 7; ++n) {
    driver.run(2);
    EXPECT_EQ(live("lostCoin").size(), static_cast<std::size_t>(n));
    EXPECT_EQ(label("LoseCoinsTotal"), std::to_string(50 - n));
  }
  driver.runSeconds(1);
  EXPECT_EQ(live("lostCoin").size(), 7u);

  int in = 0;
  for (GameObject* c : live("lostCoin")) {
    EXPECT_EQ(c->get<Coin>()->tragetObject.get(), &loss->gameObject());
    loss->onTriggerEnter(*c->get<CircleCollider2D>());
    EXPECT_EQ(label("LostCoinsLabel"), std::to_string(++in));
  }
  EXPECT_EQ(loss->lostAmountIn, 7);
  EXPECT_EQ(stored(), 43);
  arrive(*loss, "coinBat");
  EXPECT_EQ(loss->lostAmountIn, 7) << "only lost coins count here";
}

TEST_F(Counters, ALostRunWithoutBatCoinsChangesNothing) {
  loadWith(50);
  levelState().runLost();
  driver.runSeconds(1);
  EXPECT_FALSE(levelState().startLoseCoinScript());
  EXPECT_EQ(sharedVariables().coinScore, 50);
  EXPECT_EQ(stored(), 50);
  EXPECT_TRUE(live("lostCoin").empty());
  EXPECT_EQ(label("LostCoinsLabel"), "0");
}

TEST_F(Counters, CoinsStartWhereTheLaidOutUiElementsAre) {
  // The counters read their UI elements in their start steps, before the frame's first layout,
  // on a screen other than the one the scene was authored for.
  engine.addSystem(std::make_unique<UISystem>());
  // Set before loading, so the start steps already work with this size.
  engine.setScreenSize(540, 960);
  loadWith(0);
  // The same conversion the counters use, repeated after layout so that both results can be
  // compared.
  auto worldOf = [&](const GameObject& ui) {
    return engine.camera().screenToWorld(ui.position(), engine.screenWidth(),
                                         engine.screenHeight());
  };
  Vec3 payout = worldOf(*counter->knifeCoinsValue);
  EXPECT_NEAR(counter->spawnCoinPosition.x, payout.x, 1e-3);
  EXPECT_NEAR(counter->spawnCoinPosition.y, payout.y, 1e-3);
  Vec3 lossAt = worldOf(*loss->coinScoreObject);
  // The loss counter adds its own shift of (0.3, -0.7) to the label's world point.
  EXPECT_NEAR(loss->spawnCoinPosition.x, lossAt.x + 0.3f, 1e-3);
  EXPECT_NEAR(loss->spawnCoinPosition.y, lossAt.y - 0.7f, 1e-3);
  // Coins fly to world objects; each sits where its counter shows on screen.
  auto named = [&](const char* name) -> GameObject& {
    for (auto& o : engine.objects())
      if (o->name == name) return *o;
    // Throws when a name is missing, so the test fails with that name instead of using a null
    // object.
    throw std::runtime_error(name);
  };
  const struct {
    Behaviour* counter;
    const char* shownAt;
  } places[] = {{counter, "CoinIcon"}, {loss, "LostCoinsLabel"}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.shownAt);
    Vec3 shown = worldOf(named(p.shownAt));
    Vec3 at = p.counter->gameObject().position();
    EXPECT_NEAR(at.x, shown.x, 0.05f);
    EXPECT_NEAR(at.y, shown.y, 0.05f);
  }
}

}  // namespace
}  // namespace sky
