// Knives of the real template meeting colliders through the physics system's trigger contacts.
#include <memory>

#include "knife/knife_test_scene.h"
#include "level_fixture.h"
#include "platform/physics/physics_system.h"

namespace sky {
namespace {

class KnifePhysics : public testing::KnifeScene {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    engine.addSystem(std::make_unique<PhysicsSystem>());
    KnifeScene::SetUp();
  }
  GameObject& box(const std::string& tag, Vec3 at, Vec2 size) {
    GameObject& o = engine.createObject(tag);
    o.tag = tag;
    o.setPosition(at);
    o.add<BoxCollider2D>().size = size;
    return o;
  }
};

TEST_F(KnifePhysics, AKnifeFlyingIntoATargetRegistersOneRisingHit) {
  box("bat", {0, 0, 0}, {1, 0.8f});
  box("bat", {0, 2, 0}, {1, 0.8f});
  box("coinsScore", {0, 4, 0}, {1, 0.8f});
  Knife& k = throwKnife();
  driver.runUntil([&] { return k.gameObject().position().y > 5; }, 120);
  EXPECT_TRUE(k.targetHit);
  EXPECT_EQ(levelState().correctHits(), 1);
  EXPECT_EQ(bloodSplashes(), 1) << "the second bat and the counter add nothing";
}

TEST_F(KnifePhysics, AKnifeStrikingAStuckKnifeFallsOutOfThePlayAndIsGone) {
  box("StickedKnife", {0, -2, 0}, {0.3f, 0.6f});
  Knife& k = throwKnife();
  ObjectRef obj(&k.gameObject());
  driver.runUntil([&] { return k.stop; }, 120);
  ASSERT_TRUE(k.stop);
  const float y = k.gameObject().position().y;
  const float angle = k.gameObject().rotation();
  driver.run(30);
  EXPECT_LT(k.gameObject().position().y, y) << "falls";
  EXPECT_NE(k.gameObject().rotation(), angle) << "spins";
  EXPECT_EQ(bloodSplashes(), 0);
  driver.runUntil([&] { return !obj; }, 600);
  EXPECT_FALSE(obj) << "destroyed once below the play band";
  EXPECT_TRUE(levelState().detectedWrongHit());
}

}  // namespace
}  // namespace sky
