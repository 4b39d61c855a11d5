// The authored target templates: what each carries, and one throw end to end through the real
// physics step.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "coins/coin.h"
#include "level_fixture.h"
#include "platform/anim/animation_system.h"
#include "platform/data/assets.h"
#include "platform/physics/physics_system.h"
#include "targets/hinje.h"
#include "targets/target.h"
#include "targets/target_test_kit.h"

namespace sky::targets_test {
namespace {

// Loads the authored templates by name instead of building targets in code. spawn() dereferences
// the result at once, so the name has to exist.
class TargetTemplates : public TargetTest {
 protected:
  void SetUp() override { TargetTest::SetUp(); }
  GameObject& spawn(const std::string& name, Vec3 at) {
    return *engine.instantiate(engine.loadTemplate(name), at);
  }
  static bool controllerExists(const Animator& a) {
    return std::filesystem::exists(assetDir() / "anim" / (a.controller + ".json"));
  }
};

// `big` marks the templates that carry a BigBat behaviour, MiddleBat among them.
struct Kind {
  const char* templateName;
  const char* tag;
  bool big;
};

class TargetTemplateParts : public TargetTemplates, public ::testing::WithParamInterface<Kind> {};

TEST_P(TargetTemplateParts, CarriesWhatItsBehaviourNeeds) {
  GameObject& o = spawn(GetParam().templateName, {0, 0, 0});
  EXPECT_EQ(o.tag, GetParam().tag);
  ASSERT_NE(o.get<SpriteRenderer>(), nullptr);
  ASSERT_NE(o.get<CircleCollider2D>(), nullptr);
  EXPECT_NE(o.get<AudioSource>(), nullptr);
  auto* animator = o.get<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(controllerExists(*animator)) << animator->controller;
  EXPECT_NO_THROW(loadAnimController(animator->controller));
  auto* follower = o.get<FollowPath>();
  ASSERT_NE(follower, nullptr);
  EXPECT_FALSE(follower->myPath);
  ASSERT_GE(o.childCount(), 2u);
  EXPECT_FALSE(o.child(0)->activeSelf());
  EXPECT_NE(o.child(0)->get<ParticleSystem>(), nullptr);
  EXPECT_FALSE(o.child(1)->activeSelf());
  auto* rb = o.get<Rigidbody2D>();
  ASSERT_NE(rb, nullptr);

  auto* target = o.get<Target>();
  ASSERT_NE(target, nullptr);
  if (auto* bat = target; !target->heavy && !target->wrongHit) {
    EXPECT_EQ(rb->bodyType, BodyType::Kinematic);
    EXPECT_EQ(bat->animator.get(), animator);
    ASSERT_TRUE(bat->coin);
    EXPECT_NE(bat->coin->prototype->get<Coin>(), nullptr);
    EXPECT_FALSE(bat->coin->prototype->get<Coin>()->enabled());
    EXPECT_TRUE(bat->floatingTextPrefab);
    EXPECT_TRUE(bat->noKnifeDeathSprite && bat->noKnifeDeathSpriteDown &&
                bat->noKnifeDeathSpriteMiddle1 && bat->noKnifeDeathSpriteMiddle2);
  } else if (auto* big = target; target->heavy) {
    EXPECT_TRUE(GetParam().big);
    // It never changes its body type: dynamic, held by the hinge until its death.
    EXPECT_EQ(rb->bodyType, BodyType::Dynamic);
    EXPECT_NE(o.get<HingeJoint2D>(), nullptr);
    EXPECT_NE(o.get<CapsuleCollider2D>(), nullptr);
    ASSERT_NE(o.get<Hinje>(), nullptr);
    EXPECT_FALSE(o.get<Hinje>()->enabled());
    EXPECT_GT(o.get<Hinje>()->velocityThreshold, 0);
    EXPECT_EQ(big->animator.get(), animator);
    EXPECT_TRUE(big->coin && big->floatingTextPrefab);
  } else {
    auto* pigeon = target;
    EXPECT_TRUE(pigeon->wrongHit);
    EXPECT_EQ(rb->bodyType, BodyType::Kinematic);
    EXPECT_EQ(pigeon->animator.get(), animator);
    EXPECT_TRUE(pigeon->noKnifeDeathSprite && pigeon->noKnifeDeathSpriteDown &&
                pigeon->noKnifeDeathSpriteMiddle1 && pigeon->noKnifeDeathSpriteMiddle2);
  }
}

INSTANTIATE_TEST_SUITE_P(Templates, TargetTemplateParts,
                         ::testing::Values(Kind{"Bat", "", false},
                                           Kind{"MiddleBat", "middleBat", true},
                                           Kind{"BigBat", "bigBat", true},
                                           Kind{"Pigeon", "", false}),
                         [](const auto& info) { return std::string(info.param.templateName); });

// Walks the controller through its states, one frame per change: "fall" turns Fly into Glide,
// "mad" turns that into MadGlide, and clearing "fall" leads to Mad and not back to Fly. The
// madness thus outlasts the trigger that began it.
TEST_F(TargetTemplates, ControllersFlapGlideWhileFallingAndGoMad) {
  engine.addSystem(std::make_unique<AnimationSystem>());
  GameObject& o = spawn("BigBat", {0, 0, 0});
  // A long level path: "fall" is set once, at the start, and then left to this test.
  o.get<FollowPath>()->myPath = &makePath(engine, {{0, 0, 0}, {5, 0, 0}});
  auto& animator = *o.get<Animator>();
  auto& sprite = *o.get<SpriteRenderer>();
  driver.run(1);
  EXPECT_EQ(animator.currentState, "Fly");
  std::set<std::string> shown;
  // Collects the distinct sprite names over 30 frames, half a second, which has to be long enough
  // for one full wing cycle.
  for (int i = 0; i < 30; ++i) {
    driver.run(1);
    shown.insert(sprite.sprite.name);
  }
  EXPECT_EQ(shown.size(), 4u);  // all four wing beats
  animator.setBool("fall", true);
  driver.run(1);
  EXPECT_EQ(animator.currentState, "Glide");
  animator.setTrigger("mad");
  driver.run(1);
  EXPECT_EQ(animator.currentState, "MadGlide");
  animator.setBool("fall", false);
  driver.run(1);
  EXPECT_EQ(animator.currentState, "Mad");
}

TEST_F(TargetTemplates, AKnifeThrownIntoABatKillsItAndTheBatFallsOutOfThePlay) {
  engine.addSystem(std::make_unique<PhysicsSystem>());
  GameObject& batObject = spawn("Bat", {0.3f, 2, 0});
  batObject.get<FollowPath>()->myPath = &makePath(engine, {{0.3f, 2, 0}});
  ObjectRef bat(&batObject);
  driver.run(40);  // popped in

  // The knife flies up under its own frame step, as the launcher would have thrown it.
  GameObject* knife = engine.instantiate(engine.loadTemplate("1)knife Variant"), {0.2f, -5, 0});
  ObjectRef knifeRef(knife);
  int frames = driver.runUntil([] { return levelState().batInstantDeath() == 1; }, 120);
  ASSERT_EQ(levelState().batInstantDeath(), 1) << "no hit after " << frames << " frames";
  EXPECT_EQ(knife->parent(), bat.get());
  EXPECT_EQ(levelState().currentScore(), 10);
  EXPECT_EQ(countTagged("coinBat"), 5);

  const float struckAt = bat->position().y;
  driver.run(10);
  EXPECT_GT(bat->position().y, struckAt);  // thrown up first

  driver.runUntil([] { return levelState().batCount() == 1; }, 600);
  EXPECT_EQ(levelState().batCount(), 1);
  EXPECT_FALSE(bat);
  EXPECT_FALSE(knifeRef);  // the stuck knife went with it
  driver.run(30);
  EXPECT_EQ(levelState().batCount(), 1);
}

TEST_F(TargetTemplates, ABigBatSwingsOnItsHingeAfterTheFirstHitAndFallsAtDeath) {
  engine.addSystem(std::make_unique<PhysicsSystem>());
  GameObject& o = spawn("MiddleBat", {0, 1, 0});
  o.get<FollowPath>()->myPath = &makePath(engine, {{0, 1, 0}});
  ObjectRef big(&o);
  driver.run(40);
  EXPECT_NEAR(o.rotation(), 0, 0.5f);  // hangs still before it is hurt

  auto& bb = *o.get<Target>();
  bb.onTriggerEnter(boxOf(makeKnife(engine, {.at = {0.1f, 0.5f, 0}})));
  float widest = 0;
  for (int i = 0; i < 120; ++i) {
    driver.run(1);
    widest = std::max(widest, std::abs(o.rotation()));
  }
  EXPECT_GT(widest, 3.0f);  // swinging

  bb.onTriggerEnter(boxOf(makeKnife(engine, {.at = {0.1f, 0.5f, 0}})));
  EXPECT_EQ(levelState().batInstantDeath(), 1);
  driver.runUntil([] { return levelState().batCount() == 1; }, 600);
  EXPECT_FALSE(big);
}

// How a kill looks: the struck target lights up and the view shakes, a big bat's death harder
// than a bat's, and a fire knife's kills in a row harder still; with reduced motion nothing shakes.
TEST_F(TargetTemplates, KillsFlashTheTargetAndShakeTheViewByKind) {
  auto flyingBat = [&](float x) -> Target& {
    GameObject& o = spawn("Bat", {x, 1, 0});
    o.get<FollowPath>()->myPath = &makePath(engine, {{x, 1, 0}});
    return *o.get<Target>();
  };
  auto killBat = [&] {
    Target& bat = flyingBat(0);
    driver.run(40);
    bat.onTriggerEnter(boxOf(makeKnife(engine, {.at = {0, 0.8f, 0}})));
    return bat.gameObject().get<SpriteRenderer>();
  };
  auto killBigBat = [&] {
    GameObject& o = spawn("BigBat", {0, 1, 0});
    o.get<FollowPath>()->myPath = &makePath(engine, {{0, 1, 0}});
    driver.run(40);
    auto& bb = *o.get<Target>();
    while (bb.knifeHits < bb.health)
      bb.onTriggerEnter(boxOf(makeKnife(engine, {.at = {0, 0.8f, 0}})));
    return o.get<SpriteRenderer>();
  };
  CameraShake& shake = engine.camera().shake;
  auto settle = [&] {
    driver.runSeconds(1);
    ASSERT_EQ(shake.amplitude(engine.time()), 0.0f) << "a shake lasts a fraction of a second";
  };

  SpriteRenderer* bat = killBat();
  const float batShake = shake.amplitude(engine.time());
  EXPECT_EQ(bat->flashAmount(engine.time()), 1.0f);
  EXPECT_GT(batShake, 0.01f);
  EXPECT_LT(batShake, 0.1f) << "a few hundredths of a world unit";
  driver.run(12);
  EXPECT_EQ(bat->flashAmount(engine.time()), 0.0f) << "the flash is brief";
  settle();

  killBigBat();
  const float bigShake = shake.amplitude(engine.time());
  EXPECT_GT(bigShake, batShake);
  settle();

  Target& first = flyingBat(-0.3f);
  Target& second = flyingBat(0.3f);
  driver.run(40);
  Knife& fireKnife = makeKnife(engine, {.at = {0, 0.8f, 0}, .fire = true});
  first.onTriggerEnter(boxOf(fireKnife));
  const float oneFire = shake.amplitude(engine.time());
  driver.run(2);
  second.onTriggerEnter(boxOf(fireKnife));
  EXPECT_EQ(levelState().batInstantDeath(), 4);
  EXPECT_GT(shake.amplitude(engine.time()), oneFire) << "a fire knife's second kill adds up";
  settle();

  shake.enabled = false;
  const int kicks = shake.kicks();
  killBigBat();
  EXPECT_EQ(shake.amplitude(engine.time()), 0.0f);
  EXPECT_EQ(shake.offset(engine.time()), (Vec2{}));
  EXPECT_EQ(shake.kicks(), kicks);
}

}  // namespace
}  // namespace sky::targets_test
