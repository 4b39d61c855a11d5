// A knife of the real template flying into a pigeon of the real template through the physics
// system: the two trigger contacts of the overlap may be delivered in either order.
#include <memory>

#include "knife/knife_test_scene.h"
#include "level_fixture.h"
#include "platform/physics/physics_system.h"
#include "targets/follow_path.h"
#include "targets/movement_path.h"
#include "targets/target.h"

namespace sky {
namespace {

class PigeonPhysics : public testing::KnifeScene {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    engine.addSystem(std::make_unique<PhysicsSystem>());
    KnifeScene::SetUp();
  }
  /// A pigeon hovering at a one-point path above the knife's line, flying once popped in.
  Target& pigeonAt(Vec3 at) {
    GameObject& path = engine.createObject("path");
    GameObject& point = engine.createObject("point", &path);
    point.setPosition(at);
    auto& movement = path.add<MovementPath>();
    movement.pathSequence.push_back(ObjectRef(&point));
    GameObject* pigeon = engine.instantiate(engine.loadTemplate("Pigeon"), at);
    pigeon->get<FollowPath>()->myPath = &movement;
    return *pigeon->get<Target>();
  }
};

TEST_F(PigeonPhysics, AStruckPigeonLeavesTheStreakAtZeroWhicheverContactComesFirst) {
  struct Case {
    const char* order;
    bool pigeonFirst;  // the lower object id is delivered first
    int streakBefore;
  };
  for (Case c : {Case{"pigeon first", true, 2}, Case{"knife first", false, 2},
                 Case{"pigeon first, warm-up", true, 3}, Case{"knife first, warm-up", false, 3}}) {
    SCOPED_TRACE(c.order);
    useLevel();
    setLevelField(&LevelFields::correctHits, c.streakBefore);
    Target* pigeon = c.pigeonFirst ? &pigeonAt({0, 0, 0}) : nullptr;
    Knife& knife = throwKnife();
    knife.stop = true;  // held below the pigeon until it has popped in
    if (!pigeon) pigeon = &pigeonAt({0, 0, 0});
    ObjectRef pigeonObject(&pigeon->gameObject());
    driver.run(40);
    knife.stop = false;
    driver.runUntil([&] { return levelState().pigeonDead(); }, 120);
    ASSERT_TRUE(levelState().pigeonDead()) << "the knife never struck the pigeon";
    EXPECT_TRUE(knife.targetHit);
    EXPECT_EQ(levelState().correctHits(), 0);
    driver.run(2);
    EXPECT_EQ(levelState().correctHits(), 0) << "nothing raises it afterwards";
    if (pigeonObject) engine.destroy(*pigeonObject);
    engine.destroy(knife.gameObject());
    driver.run(1);
  }
}

}  // namespace
}  // namespace sky
