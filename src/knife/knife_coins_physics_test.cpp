// Knives of the real template flying through coins of the real template: the templates put knives
// and coins on contact layers that never meet, so a coin is no target.
#include <memory>

#include "coins/coin.h"
#include "knife/knife_test_scene.h"
#include "level_fixture.h"
#include "platform/physics/physics_system.h"

namespace sky {
namespace {

class KnifeThroughCoins : public testing::KnifeScene {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    engine.addSystem(std::make_unique<PhysicsSystem>());
    KnifeScene::SetUp();
    coinTemplate = engine.loadTemplate("Coin");
  }
  /// A coin of a killed bat, held where it was released (it would fall, then fly to the counter).
  void coinAt(Vec3 at) {
    GameObject* coin = engine.instantiate(coinTemplate, at);
    coin->tag = "coinBat";
    coin->get<Rigidbody2D>()->setBodyType(BodyType::Kinematic);
  }
  TemplateRef coinTemplate;
};

TEST_F(KnifeThroughCoins, KnivesRisingThroughABatsCoinsCountNoHit) {
  for (float y : {-1.0f, 0.0f, 0.4f, 1.2f, 2.0f}) coinAt({0, y, 0});
  setLevelField(&LevelFields::correctHits, 1);  // the kill that released them
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("knife " + std::to_string(i + 1));
    Knife& k = throwKnife();
    driver.runUntil([&] { return k.knifeOut; }, 120);
    EXPECT_TRUE(k.knifeOut) << "judged a miss above the screen";
    EXPECT_FALSE(k.targetHit);
  }
  EXPECT_EQ(levelState().correctHits(), 1);
  EXPECT_FALSE(levelState().onFire());
  EXPECT_EQ(bloodSplashes(), 0);
}

}  // namespace
}  // namespace sky
