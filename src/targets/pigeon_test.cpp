// The pigeon: which knives strike it, what a strike does to the stage and the rage streak, and
// the four ways it takes the knife.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/services/vibration.h"
#include "targets/target.h"
#include "targets/target_test_kit.h"

namespace sky::targets_test {
namespace {

// With the default knife at x -0.1, the offset of -0.2 gives the side kick a sign to check, and y
// 2.5 leaves 10 - 2.5 = 7.5 for the upward part.
constexpr Vec3 kPigeonAt{-0.3f, 2.5f, 0};

class PigeonTest : public TargetTest {
 protected:
  void SetUp() override {
    TargetTest::SetUp();
    background = &engine.createObject("backdrop");
    background->tag = "background";
    background->add<Animator>();
    fire = &engine.createObject("fire");
    fire->tag = "fire";
    fire->add<Animator>();
    engine.createObject("flames", fire);
  }
  Target& flyingPigeon(Vec3 at = kPigeonAt) {
    GameObject& o = makeTargetBody(engine, "", at);
    auto& p = o.add<Target>();
    takeRuleOf(p, "Pigeon");
    p.noKnifeDeathSprite = {"pigeon_dead"};
    p.noKnifeDeathSpriteMiddle1 = {"pigeon_dead_mid1"};
    p.noKnifeDeathSpriteMiddle2 = {"pigeon_dead_mid2"};
    p.noKnifeDeathSpriteDown = {"pigeon_dead_down"};
    p.animator = o.get<Animator>();
    p.hitSound = {"pigeon_hit"};
    p.rageColor = {1, 0.5f, 0.5f, 1};
    driver.run(40);
    return p;
  }
  static void hit(Target& p, Knife& k) { p.onTriggerEnter(boxOf(k)); }
  GameObject* background = nullptr;
  GameObject* fire = nullptr;
};

struct Pass {
  const char* name;
  KnifeSetup knife;
};

class PigeonPass : public PigeonTest, public ::testing::WithParamInterface<Pass> {};

TEST_P(PigeonPass, KnivesThatAreNotRisingOrHaveStruckABatPassThrough) {
  setLevelField(&LevelFields::correctHits, 2);
  Target& p = flyingPigeon();
  Knife& k = makeKnife(engine, GetParam().knife);
  hit(p, k);
  EXPECT_FALSE(levelState().pigeonDead());
  EXPECT_EQ(levelState().correctHits(), 2);
  EXPECT_TRUE(boxOf(k).enabled());
  EXPECT_TRUE(p.gameObject().get<CircleCollider2D>()->enabled());
}

// Still and Falling move faster than their hitVelocity (0 > -1, -4 > -10), so a check against that
// field would let them strike; accepts() wants velocity.y above 0. The other two rise at the
// default 20 and are turned away by knifeHitsCount being 1.
INSTANTIATE_TEST_SUITE_P(
    Knives, PigeonPass,
    ::testing::Values(Pass{"Still", {.velocityY = 0, .hitVelocity = -1}},
                      Pass{"Falling", {.velocityY = -4, .hitVelocity = -10}},
                      Pass{"AfterABat", {.hitsCount = 1, .knifeHit = true}},
                      Pass{"FireAfterABat", {.fire = true, .hitsCount = 1, .fireKnifeHit = true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PigeonTest, ARisingKnifeSlowerThanItsHitVelocityStillStrikes) {
  Target& p = flyingPigeon();
  hit(p, makeKnife(engine, {.velocityY = 0.5f, .hitVelocity = 5}));
  EXPECT_TRUE(levelState().pigeonDead());
}

TEST_F(PigeonTest, AStrikeFailsTheStageAndEndsTheStreakButNotTheRage) {
  setLevelField(&LevelFields::correctHits, 4);
  setLevelField(&LevelFields::onFire, true);
  Target& p = flyingPigeon();
  Knife& k = makeKnife(engine);
  auto& audio = *p.gameObject().get<AudioSource>();
  hit(p, k);
  EXPECT_TRUE(levelState().pigeonDead());
  EXPECT_EQ(levelState().correctHits(), 0);
  EXPECT_TRUE(levelState().onFire());
  EXPECT_EQ(background->get<Animator>()->triggerCount("end"), 1);
  EXPECT_EQ(fire->get<Animator>()->triggerCount("end"), 1);
  EXPECT_EQ(audio.playCount(), 1);
  EXPECT_EQ(audio.lastClip(), (AudioClip{"pigeon_hit"}));
  EXPECT_FALSE(boxOf(k).enabled());
  EXPECT_EQ(levelState().batInstantDeath(), 0);
  EXPECT_EQ(levelState().batCount(), 0);

  EXPECT_TRUE(fire->child(0)->activeSelf());
  driver.run(17);
  EXPECT_TRUE(fire->child(0)->activeSelf());
  driver.run(1);  // 0.3 s: the triggers are taken back and the flames go out
  EXPECT_FALSE(fire->child(0)->activeSelf());
  EXPECT_EQ(background->get<Animator>()->pendingTriggers().count("end"), 0u);
  EXPECT_EQ(fire->get<Animator>()->pendingTriggers().count("end"), 0u);
  EXPECT_TRUE(levelState().onFire());
}

TEST_F(PigeonTest, DeadPigeonDropsOutOfItsPathAndFallsBySprites) {
  Target& p = flyingPigeon();
  hit(p, makeKnife(engine));
  GameObject& o = p.gameObject();
  EXPECT_FALSE(o.get<FollowPath>()->enabled());
  EXPECT_FALSE(o.get<CircleCollider2D>()->enabled());
  EXPECT_FALSE(p.animator->enabled());
  EXPECT_EQ(p.rb2D->bodyType, BodyType::Dynamic);
  auto& sprite = *o.get<SpriteRenderer>();
  EXPECT_EQ(sprite.sprite.name, "pigeon_dead");
  driver.run(48);
  EXPECT_EQ(sprite.sprite.name, "pigeon_dead_mid1");
  driver.run(3);
  EXPECT_EQ(sprite.sprite.name, "pigeon_dead_mid2");
  driver.run(3);
  EXPECT_EQ(sprite.sprite.name, "pigeon_dead_down");
}

// One branch of Pigeon::takeKnife() with its expected result. `kick` and `side` are the strengths
// handed to hitKick(), both 0 where the pigeon is carried and not kicked.
struct Way {
  const char* name;
  KnifeSetup knife;
  bool pigeonRides;
  bool vibrates;
  float kick;
  float side;
  bool flames;
};

class PigeonWays : public PigeonTest, public ::testing::WithParamInterface<Way> {};

TEST_P(PigeonWays, TakesTheKnifeAsItsWayWants) {
  const Way& w = GetParam();
  Target& p = flyingPigeon();
  Knife& k = makeKnife(engine, w.knife);
  const int vibrations = vibrationCount();
  hit(p, k);
  GameObject& po = p.gameObject();
  GameObject& ko = k.gameObject();

  EXPECT_EQ(po.parent() == &ko, w.pigeonRides);
  EXPECT_EQ(ko.parent() == &po, !w.pigeonRides);
  EXPECT_TRUE(k.fireKnifeHit);
  EXPECT_EQ(vibrationCount(), vibrations + (w.vibrates ? 1 : 0));
  EXPECT_EQ(po.child(1)->activeSelf(), w.flames);
  // A carrying knife flies on at 15; a knife that sticks stops where it struck.
  EXPECT_EQ(k.stop, !w.pigeonRides);
  EXPECT_FLOAT_EQ(k.speed, w.pigeonRides ? 15 : 20);

  EXPECT_NEAR(ko.position().x, w.knife.at.x, 1e-5);
  EXPECT_NEAR(ko.position().y, kPigeonAt.y + 0.1f, 1e-5);
  const Vec2 force = p.rb2D->pendingForce;
  EXPECT_NEAR(force.y, w.kick * (10 - kPigeonAt.y), 1e-3);
  EXPECT_NEAR(force.x, w.kick == 0 ? 0 : (kPigeonAt.x - w.knife.at.x) * w.side, 1e-3);
}

// The fire flag and fireKnifeHit together choose the branch. Vibration goes with the strike that
// first sets fireKnifeHit, so the two cases that begin with it set stay silent.
INSTANTIATE_TEST_SUITE_P(
    Strikes, PigeonWays,
    ::testing::Values(Way{"FireFirstTarget", {.fire = true}, true, true, 0, 0, true},
                      Way{"FireAlreadyCarrying",
                          {.fire = true, .fireKnifeHit = true},
                          false,
                          false,
                          30,
                          400,
                          true},
                      Way{"Ordinary", {}, false, true, 30, 400, false},
                      Way{"OrdinaryMarked", {.fireKnifeHit = true}, false, false, 25, 200, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PigeonTest, NoVibrationWhenItIsSwitchedOff) {
  sharedVariables().vibrateEnable = 0;
  Target& p = flyingPigeon();
  const int vibrations = vibrationCount();
  hit(p, makeKnife(engine));
  EXPECT_EQ(vibrationCount(), vibrations);
}

TEST_F(PigeonTest, WhiteWhileRageIsOffRageTintWhileOn) {
  Target& p = flyingPigeon();
  auto& sprite = *p.gameObject().get<SpriteRenderer>();
  EXPECT_EQ(sprite.color, (Color{1, 1, 1, 1}));  // authored (0.8, 0.9, 1, 1)
  setLevelField(&LevelFields::onFire, true);
  driver.run(1);
  EXPECT_EQ(sprite.color, p.rageColor);
  setLevelField(&LevelFields::onFire, false);
  driver.run(1);
  EXPECT_EQ(sprite.color, (Color{1, 1, 1, 1}));
}

TEST_F(PigeonTest, LeavingTheBandRemovesItWithoutCounting) {
  for (float y : {7.95f, -6.05f}) {
    Target& p = flyingPigeon({0, 0, 0});
    ObjectRef ref(&p.gameObject());
    p.gameObject().get<FollowPath>()->setEnabled(false);
    p.gameObject().setPosition({0, y, 0});
    driver.run(2);
    EXPECT_FALSE(ref) << y;
  }
  EXPECT_EQ(levelState().batCount(), 0);
  EXPECT_FALSE(levelState().pigeonDead());
}

TEST_F(PigeonTest, ACarriedPigeonIsRemovedWhenTheKnifeTakesItOutOfTheBand) {
  Target& p = flyingPigeon();
  Knife& k = makeKnife(engine, {.fire = true});
  hit(p, k);
  ObjectRef ref(&p.gameObject());
  k.gameObject().setPosition({0, 8.2f, 0});
  driver.run(2);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(k.gameObject().children().empty());
}

}  // namespace
}  // namespace sky::targets_test
