// Flying coins home in on the counter of their kind and speed up every frame; floating texts
// drift and vanish unless named "+100".
#include "coins/coin.h"

#include <gtest/gtest.h>

#include <string>

#include "coins/floating_text.h"
#include "level_fixture.h"
#include "platform/core/components/physics.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"

namespace sky {
namespace {

class CoinFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    engine.loadSceneFromJson("CoinFixture", R"({"objects": [
      {"name": "Counter", "tag": "coinsScore", "position": [3, 4, 0]},
      {"name": "LossCounter", "tag": "loseCoin", "position": [-3, -4, 0]}]})");
    coinTemplate = engine.loadTemplate("Coin");
    driver.run(1);
  }
  /// A coin from the real template, set flying at once as its releasers do.
  Coin& flyingCoin(const std::string& tag, Vec3 at = {0, 0, 0}) {
    GameObject* c = engine.instantiate(coinTemplate, at);
    if (!tag.empty()) c->tag = tag;
    Coin* coin = c->get<Coin>();
    EXPECT_FALSE(coin->enabled()) << "the template's coin lies still until released";
    coin->setEnabled(true);
    return *coin;
  }
  Vec2 velocityOf(Coin& c) { return c.gameObject().get<Rigidbody2D>()->velocity(); }

  Engine engine;
  HeadlessDriver driver{engine};
  TemplateRef coinTemplate;
};

TEST_F(CoinFlight, LostCoinsFlyToTheLossCounterAndAllOthersToTheCoinCounter) {
  struct Case {
    const char* tag;
    const char* target;
  };
  const Case cases[] = {{"lostCoin", "LossCounter"},
                        {"coinBat", "Counter"},
                        {"", "Counter"},  // the template's own tag, "coin"
                        {"anything", "Counter"}};
  // One coin per tag. An empty tag leaves the template's own in place, and the coin is destroyed
  // at the end of its round.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Coin& coin = flyingCoin(c.tag);
    driver.run(1);
    ASSERT_TRUE(coin.tragetObject);
    EXPECT_EQ(coin.tragetObject->name, c.target);
    Vec3 to = coin.tragetObject->position();
    // The unit vector from the origin, where the coin was released: the counter at (3, 4) is 5
    // away, which gives (0.6, 0.8), and the loss counter gives (-0.6, -0.8).
    Vec2 expected = Vec2{to.x, to.y} * (1 / Vec3{to.x, to.y, 0}.magnitude());
    EXPECT_NEAR(coin.coinScoreDirection.x, expected.x, 1e-5);
    EXPECT_NEAR(coin.coinScoreDirection.y, expected.y, 1e-5);
    engine.destroy(coin.gameObject());
  }
}

TEST_F(CoinFlight, TheTargetIsChosenOnceWhenTheCoinStarts) {
  Coin& coin = flyingCoin("coinBat");
  driver.run(1);
  // The start step has run by now, so the new tag must have no effect: the coin keeps Counter at x
  // = 3 and goes on flying right.
  coin.gameObject().tag = "lostCoin";
  driver.run(1);
  EXPECT_EQ(coin.tragetObject->name, "Counter");
  EXPECT_GT(velocityOf(coin).x, 0);
}

TEST_F(CoinFlight, SpeedGrowsByAFifthEveryFrameAndFollowsAMovingTarget) {
  Coin& coin = flyingCoin("coinBat");
  // The velocity is set before the speed grows, so the first frame still shows the initial 2.
  const float speeds[] = {2, 2.2f, 2.4f, 2.6f};
  for (float s : speeds) {
    driver.run(1);
    EXPECT_NEAR(velocityOf(coin).length(), s, 1e-4);
  }
  // Recomputed every frame: the coin turns towards where the counter is now.
  engine.findWithTag("coinsScore")->setPosition({-5, 0, 0});
  driver.run(1);
  EXPECT_LT(velocityOf(coin).x, 0);
  // The fifth frame: 2 + 4 * 0.2 = 2.8. Turning round does not reset the speed.
  EXPECT_NEAR(velocityOf(coin).length(), 2.8f, 1e-4);
}

TEST_F(CoinFlight, ACoinOnItsTargetStands) {
  Coin& coin = flyingCoin("coinBat", {3, 4, 0});
  driver.run(1);
  // The distance to the target is zero here, so the direction must come out as zero and not as a
  // division by zero.
  EXPECT_EQ(coin.coinScoreDirection, (Vec2{0, 0}));
  EXPECT_EQ(velocityOf(coin), (Vec2{0, 0}));
}

using FloatingTextTest = CoinFlight;

TEST_F(FloatingTextTest, DriftsUpAndRightAndIsGoneAfterOneSecond) {
  GameObject* t = engine.instantiate(engine.loadTemplate("FloatingText"), {1, 1, 0});
  ObjectRef ref(t);
  driver.run(1);  // start step (shift and lifetime), then the first drift
  EXPECT_EQ(t->get<TextMesh>()->sortingOrder, 6);
  EXPECT_NEAR(t->position().x, 1.2f + 0.5f / 60, 1e-4);
  EXPECT_NEAR(t->position().y, 1.3f + 1.0f / 60, 1e-4);
  // 59 frames have run after this, hence the 59 drift steps in the expected position on top of the
  // start shift of (0.2, 0.3).
  driver.run(58);
  ASSERT_TRUE(ref);
  EXPECT_NEAR(t->position().x, 1.2f + 0.5f * 59 / 60, 1e-4);
  EXPECT_NEAR(t->position().y, 1.3f + 1.0f * 59 / 60, 1e-4);
  // The lifetime counts from the start step in frame 1, so frame 60 is 59/60 s later and the text
  // still exists; frame 61 completes the second.
  driver.run(1);
  EXPECT_TRUE(ref) << "still there just before one second";
  driver.run(1);
  EXPECT_FALSE(ref) << "gone one second after its start";
}

TEST_F(FloatingTextTest, AnObjectNamedPlus100IsShiftedOnceAndStays) {
  engine.loadSceneFromJson("Plus100", R"({"objects": [
    {"name": "+100", "position": [0, 2, 0], "components": [
      {"type": "TextMesh", "text": "+100"}, {"type": "FloatingText"}]}]})");
  GameObject* t = engine.findObjectOfType<FloatingText>()
                      ? &engine.findObjectOfType<FloatingText>()->gameObject()
                      : nullptr;
  ASSERT_NE(t, nullptr);
  ObjectRef ref(t);
  driver.run(1);
  EXPECT_EQ(t->get<TextMesh>()->sortingOrder, 6);
  EXPECT_NEAR(t->position().x, 0.2f, 1e-5);
  EXPECT_NEAR(t->position().y, 2.3f, 1e-5);
  // Three times the normal lifetime, so a removal that was only delayed would show.
  driver.runSeconds(3);
  ASSERT_TRUE(ref);
  EXPECT_NEAR(t->position().x, 0.2f, 1e-5);
  EXPECT_NEAR(t->position().y, 2.3f, 1e-5);
}

}  // namespace
}  // namespace sky
