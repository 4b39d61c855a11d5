// The bat: which knives kill it, the four ways a kill takes the knife, and what a kill leaves.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/services/vibration.h"
#include "targets/target.h"
#include "targets/target_test_kit.h"

namespace sky::targets_test {
namespace {

// Kill positions are compared with this exact point after forty steps, so the body has to stay
// where it was put. The height also enters the kick: at y = 2 a strength of 30 gives 30 x (10 - 2)
// = 240 upward.
constexpr Vec3 kBatAt{0.5f, 2, 0};

class BatTest : public TargetTest {
 protected:
  Target& makeBat(Vec3 at = kBatAt, bool blinking = false) {
    GameObject& o = makeTargetBody(engine, "", at);
    auto& bat = o.add<Target>();
    takeRuleOf(bat, "Bat");
    bat.disappearBehavior = blinking;
    bat.noKnifeDeathSprite = {"bat_dead"};
    bat.noKnifeDeathSpriteMiddle1 = {"bat_dead_mid1"};
    bat.noKnifeDeathSpriteMiddle2 = {"bat_dead_mid2"};
    bat.noKnifeDeathSpriteDown = {"bat_dead_down"};
    bat.animator = o.get<Animator>();
    bat.coin = coinTemplate();
    bat.floatingTextPrefab = floatingTextTemplate();
    bat.hitSound = {"bat_hit"};
    bat.rageColor = {1, 0.3f, 0.2f, 1};
    return bat;
  }
  /// A bat that has popped in and flies.
  Target& flyingBat(bool blinking = false) {
    Target& bat = makeBat(kBatAt, blinking);
    driver.run(40);
    return bat;
  }
  static void hit(Target& bat, Knife& knife) { bat.onTriggerEnter(boxOf(knife)); }
  static SpriteRenderer& sprite(Target& bat) { return *bat.gameObject().get<SpriteRenderer>(); }
};

// ---------------------------------------------------------------- which knives kill

struct Acceptance {
  const char* name;
  KnifeSetup knife;
  bool kills;
};

class BatAcceptance : public BatTest, public ::testing::WithParamInterface<Acceptance> {};

TEST_P(BatAcceptance, OnlyAFastRisingKnifeWithinItsLimitKills) {
  Target& bat = flyingBat();
  Knife& knife = makeKnife(engine, GetParam().knife);
  const int hitsBefore = knife.knifeHitsCount;
  hit(bat, knife);
  EXPECT_EQ(levelState().batInstantDeath(), GetParam().kills ? 1 : 0);
  EXPECT_EQ(knife.knifeHitsCount, hitsBefore + (GetParam().kills ? 1 : 0));
  EXPECT_EQ(bat.gameObject().get<CircleCollider2D>()->enabled(), !GetParam().kills);
}

// The velocity comparison is strict: 5.01 against 5 kills, 5 against 5 does not. It is made
// against the knife's own limit rather than zero, so a falling knife at -3 still passes a limit of
// -5.5. An ordinary knife is refused once it has two hits, while a fire knife still kills after
// nine.
INSTANTIATE_TEST_SUITE_P(
    Knives, BatAcceptance,
    ::testing::Values(
        Acceptance{"RisingFasterThanHitVelocity", {.velocityY = 5.01f, .hitVelocity = 5}, true},
        Acceptance{"RisingAtExactlyHitVelocity", {.velocityY = 5, .hitVelocity = 5}, false},
        Acceptance{"RisingSlowerThanHitVelocity", {.velocityY = 4, .hitVelocity = 5}, false},
        Acceptance{"Falling", {.velocityY = -3, .hitVelocity = -5.5f}, true},
        Acceptance{"OrdinaryAfterOneBat", {.hitsCount = 1, .knifeHit = true}, true},
        Acceptance{"OrdinaryAfterTwoBats", {.hitsCount = 2, .knifeHit = true}, false},
        Acceptance{"FireAfterTwoBats", {.fire = true, .hitsCount = 2, .fireKnifeHit = true}, true},
        Acceptance{
            "FireAfterNineBats", {.fire = true, .hitsCount = 9, .fireKnifeHit = true}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatTest, AKnifeWithoutTheKnifeTagPassesThrough) {
  Target& bat = flyingBat();
  Knife& knife = makeKnife(engine);
  knife.gameObject().tag = "StickedKnife";
  hit(bat, knife);
  EXPECT_EQ(levelState().batInstantDeath(), 0);
  EXPECT_EQ(knife.knifeHitsCount, 0);
}

// ---------------------------------------------------------------- the four ways

struct Way {
  const char* name;
  KnifeSetup knife;
  bool knifeSticks;  ///< the knife becomes the bat's child and stops
  bool batRides;     ///< the bat becomes the knife's child
  float knifeSpeed;  ///< knife speed after the hit (20 unless changed)
  float kick;        ///< strength of the upward kick, 0 for none
  float side;        ///< side multiplier
  bool widened;      ///< box width becomes fireRange
};

class BatWays : public BatTest, public ::testing::WithParamInterface<Way> {};

TEST_P(BatWays, TakesTheKnifeAndKicksAsItsWayWants) {
  const Way& w = GetParam();
  Target& bat = flyingBat();
  Knife& knife = makeKnife(engine, w.knife);
  const int vibrations = vibrationCount();
  hit(bat, knife);

  GameObject& batObject = bat.gameObject();
  GameObject& knifeObject = knife.gameObject();
  EXPECT_EQ(knifeObject.parent() == &batObject, w.knifeSticks);
  EXPECT_EQ(knife.stop, w.knifeSticks);
  EXPECT_EQ(batObject.parent() == &knifeObject, w.batRides);
  EXPECT_FLOAT_EQ(knife.speed, w.knifeSpeed);
  EXPECT_EQ(vibrationCount(), vibrations + 1);

  // Kick: up x strength x (10 - y) plus right x (x - knife x) x side, as one step's force.
  const Vec2 force = bat.rb2D->pendingForce;
  const float knifeX = w.knife.at.x;
  const float expectedUp = w.kick * (10 - kBatAt.y);
  const float expectedSide = w.kick == 0 ? 0 : (kBatAt.x - knifeX) * w.side;
  EXPECT_NEAR(force.y, expectedUp, 1e-3);
  EXPECT_NEAR(force.x, expectedSide, 1e-3);
  EXPECT_EQ(bat.rb2D->bodyType, BodyType::Dynamic);

  // The knife's collider takes the bat sizes; a fire knife widens to its fire range.
  BoxCollider2D& box = boxOf(knife);
  EXPECT_FLOAT_EQ(box.size.x, w.widened ? knife.fireRange : knife.colliderSizeXB);
  EXPECT_FLOAT_EQ(box.size.y, knife.colliderSizeYB);
  EXPECT_EQ(box.offset, (Vec2{knife.colliderOffsetXB, knife.colliderOffsetYB}));
  EXPECT_EQ(bat.colliderSize, box.size);
  EXPECT_EQ(bat.colliderOffset, box.offset);

  // The knife is set just above the bat's centre, at its own x.
  const Vec3 kp = knifeObject.position();
  EXPECT_NEAR(kp.x, knifeX, 1e-5);
  EXPECT_GE(kp.y, kBatAt.y + knife.posHightMin - 1e-5f);
  EXPECT_LE(kp.y, kBatAt.y + knife.posHightMax + 1e-5f);
}

// An ordinary knife sticks both times, but its second kick is weaker. A fresh fire knife takes the
// bat along, slows from 20 to 18 and gives no kick; once it has carried one off, the next bat is
// kicked at full strength. With the bat at y = 2 the upward forces are 240, 200, 0 and 240.
INSTANTIATE_TEST_SUITE_P(
    Kills, BatWays,
    ::testing::Values(Way{"OrdinaryFirstBat", {}, true, false, 20, 30, 400, false},
                      Way{"OrdinarySecondBat",
                          {.hitsCount = 1, .knifeHit = true},
                          true,
                          false,
                          20,
                          25,
                          200,
                          false},
                      Way{"FireFirstBatRides", {.fire = true}, false, true, 18, 0, 0, true},
                      Way{"FireLaterBatKicked",
                          {.fire = true, .hitsCount = 1, .fireKnifeHit = true},
                          false,
                          false,
                          20,
                          30,
                          400,
                          true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatTest, KnifeFlagsAfterEachWay) {
  Target& first = flyingBat();
  Knife& ordinary = makeKnife(engine);
  hit(first, ordinary);
  EXPECT_TRUE(ordinary.KnifeHit);
  EXPECT_FALSE(ordinary.fireKnifeHit);

  Target& second = makeBat({-1, 1, 0});
  driver.run(40);
  Knife& fire = makeKnife(engine, {.at = {-1.2f, 0.5f, 0}, .fire = true});
  hit(second, fire);
  EXPECT_TRUE(fire.fireKnifeHit);
  EXPECT_FALSE(fire.KnifeHit);
}

TEST_F(BatTest, OneFireKnifeCarriesItsFirstBatAndKicksTheNext) {
  Target& first = flyingBat();
  Target& second = makeBat({-0.5f, 3, 0});
  driver.run(40);
  Knife& fire = makeKnife(engine, {.at = {0, 1.8f, 0}, .fire = true});
  hit(first, fire);
  hit(second, fire);
  EXPECT_EQ(first.gameObject().parent(), &fire.gameObject());
  EXPECT_EQ(second.gameObject().parent(), nullptr);
  EXPECT_EQ(first.rb2D->pendingForce, (Vec2{}));
  EXPECT_NEAR(second.rb2D->pendingForce.y, 30 * (10 - 3), 1e-3);
  EXPECT_EQ(fire.knifeHitsCount, 2);
  EXPECT_EQ(levelState().batInstantDeath(), 2);
}

TEST_F(BatTest, VibratesOnlyWhenVibrationIsOn) {
  for (int setting : {0, 2}) {
    sharedVariables().vibrateEnable = setting;
    Target& bat = makeBat();
    driver.run(40);
    Knife& knife = makeKnife(engine, {.fire = setting == 2});
    const int before = vibrationCount();
    hit(bat, knife);
    EXPECT_EQ(vibrationCount(), before) << "vibrateEnable " << setting;
  }
}

// ---------------------------------------------------------------- what a kill leaves

TEST_F(BatTest, FireKnifeChildOneAndHitSound) {
  Target& bat = flyingBat();
  GameObject& flames = *bat.gameObject().child(1);
  auto& audio = *bat.gameObject().get<AudioSource>();
  audio.volume = 0.2f;
  hit(bat, makeKnife(engine, {.fire = true}));
  EXPECT_TRUE(flames.activeSelf());
  EXPECT_EQ(audio.playCount(), 1);
  EXPECT_EQ(audio.lastClip(), (AudioClip{"bat_hit"}));
  EXPECT_FLOAT_EQ(audio.volume, 1);
}

TEST_F(BatTest, OrdinaryKillLeavesChildOneOff) {
  Target& bat = flyingBat();
  hit(bat, makeKnife(engine));
  EXPECT_FALSE(bat.gameObject().child(1)->activeSelf());
}

struct Reward {
  const char* name;
  bool fire;
  const char* text;
  int score;
  Color color;
};

class BatReward : public BatTest, public ::testing::WithParamInterface<Reward> {};

TEST_P(BatReward, FloatingTextShowsAndAddsTheScore) {
  setLevelField(&LevelFields::currentScore, 100);
  Target& bat = flyingBat();
  hit(bat, makeKnife(engine, {.fire = GetParam().fire}));
  TextMesh* text = floatingText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, GetParam().text);
  EXPECT_EQ(text->color, GetParam().color);
  EXPECT_EQ(text->gameObject().position(), kBatAt);
  EXPECT_EQ(levelState().currentScore(), 100 + GetParam().score);
}

INSTANTIATE_TEST_SUITE_P(Kills, BatReward,
                         ::testing::Values(Reward{"Ordinary", false, "+10", 10, {1, 1, 1, 1}},
                                           Reward{"Fire", true, "+20", 20, {1, 0, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatTest, WithoutAFloatingTextAKillScoresNothing) {
  Target& bat = flyingBat();
  bat.floatingTextPrefab = nullptr;
  hit(bat, makeKnife(engine));
  EXPECT_EQ(levelState().currentScore(), 0);
  EXPECT_EQ(floatingText(), nullptr);
  EXPECT_EQ(levelState().batInstantDeath(), 1);
}

TEST_F(BatTest, ReleasesFiveBatCoinsAroundItself) {
  Target& bat = flyingBat();
  hit(bat, makeKnife(engine));
  auto coins = tagged("coinBat");
  ASSERT_EQ(coins.size(), 5u);
  for (auto* c : coins) {
    EXPECT_LE(std::abs(c->position().x - kBatAt.x), 0.3f + 1e-5f);
    EXPECT_LE(std::abs(c->position().y - kBatAt.y), 0.3f + 1e-5f);
    EXPECT_EQ(c->rotation(), 0);
  }
  EXPECT_EQ(bat.coinHolder.get(), coins.back());
  EXPECT_EQ(countTagged("coin"), 0);
}

TEST_F(BatTest, EachCoinIsSetFlyingAFifthOfASecondLater) {
  Target& bat = flyingBat();
  hit(bat, makeKnife(engine));
  auto flying = [this] {
    int n = 0;
    for (auto* c : tagged("coinBat")) n += c->get<Coin>()->enabled() ? 1 : 0;
    return n;
  };
  driver.run(11);
  EXPECT_EQ(flying(), 0);
  driver.run(1);  // 0.2 s
  EXPECT_EQ(flying(), 5);
}

TEST_F(BatTest, CoinsOfADestroyedBatNeverFly) {
  Target& bat = flyingBat();
  hit(bat, makeKnife(engine));
  destroy(bat.gameObject());
  driver.run(30);
  auto coins = tagged("coinBat");
  ASSERT_EQ(coins.size(), 5u);
  for (auto* c : coins) EXPECT_FALSE(c->get<Coin>()->enabled());
}

TEST_F(BatTest, DeadBatStopsFlyingAndFallsBySprites) {
  Target& bat = flyingBat();
  Knife& knife = makeKnife(engine);
  hit(bat, knife);
  GameObject& o = bat.gameObject();
  EXPECT_FALSE(o.get<FollowPath>()->enabled());
  EXPECT_FALSE(o.get<CircleCollider2D>()->enabled());
  EXPECT_FALSE(bat.animator->enabled());
  EXPECT_EQ(sprite(bat).sprite.name, "bat_dead");

  driver.run(47);  // 0.783 s
  EXPECT_EQ(sprite(bat).sprite.name, "bat_dead");
  driver.run(1);  // 0.8 s
  EXPECT_EQ(sprite(bat).sprite.name, "bat_dead_mid1");
  driver.run(3);
  EXPECT_EQ(sprite(bat).sprite.name, "bat_dead_mid2");
  driver.run(3);
  EXPECT_EQ(sprite(bat).sprite.name, "bat_dead_down");

  // The stuck knife stops colliding 10 s after the hit.
  driver.run(600 - 54 - 1);
  EXPECT_TRUE(boxOf(knife).enabled());
  driver.run(1);
  EXPECT_FALSE(boxOf(knife).enabled());
}

// ---------------------------------------------------------------- blinking

TEST_F(BatTest, BlinkingCycle) {
  Target& bat = makeBat(kBatAt, true);
  GameObject& o = bat.gameObject();
  GameObject* puff = o.child(0);
  auto visible = [&] { return o.get<SpriteRenderer>()->enabled(); };
  auto hittable = [&] { return o.get<CircleCollider2D>()->enabled(); };
  auto moving = [&] { return o.get<FollowPath>()->enabled(); };

  driver.run(1);  // start step
  driver.run(59);
  EXPECT_TRUE(visible());
  EXPECT_TRUE(hittable());
  driver.run(1);  // 1 s: gone, still moving, the puff left behind
  EXPECT_FALSE(visible());
  EXPECT_FALSE(hittable());
  EXPECT_TRUE(moving());
  EXPECT_EQ(puff->parent(), o.parent());
  EXPECT_EQ(puff->get<ParticleSystem>()->playCount(), 1);
  driver.run(90);  // 2.5 s: still, the puff back where the bat reappears
  EXPECT_FALSE(moving());
  EXPECT_FALSE(visible());
  EXPECT_EQ(puff->parent(), &o);
  // Back as child 0, so that child 1 is still the fire-hit effect.
  EXPECT_EQ(o.child(0), puff);
  EXPECT_EQ(puff->localPosition(), (Vec3{0.11f, -1.4f, 0.5f}));
  EXPECT_EQ(puff->get<ParticleSystem>()->playCount(), 2);
  driver.run(30);  // 3 s: back
  EXPECT_TRUE(moving());
  EXPECT_TRUE(visible());
  EXPECT_TRUE(hittable());
  driver.run(59);
  EXPECT_TRUE(visible());
  driver.run(1);  // 4 s: the cycle repeats
  EXPECT_FALSE(visible());
  EXPECT_FALSE(hittable());
}

TEST_F(BatTest, AStruckBlinkingBatStopsBlinkingForGood) {
  Target& bat = makeBat(kBatAt, true);
  driver.run(40);
  hit(bat, makeKnife(engine));
  driver.run(300);
  EXPECT_TRUE(bat.gameObject().get<SpriteRenderer>()->enabled());
  EXPECT_EQ(bat.gameObject().child(0)->parent(), &bat.gameObject());
}

TEST_F(BatTest, PopsInHiddenAndStillForHalfASecond) {
  Target& bat = makeBat();
  FollowPath& follower = *bat.gameObject().get<FollowPath>();
  driver.run(1);
  EXPECT_FALSE(sprite(bat).enabled());
  EXPECT_FLOAT_EQ(follower.speed, 0);
  EXPECT_TRUE(bat.gameObject().child(0)->activeSelf());
  driver.run(29);
  EXPECT_FALSE(sprite(bat).enabled());
  driver.run(1);
  EXPECT_TRUE(sprite(bat).enabled());
  EXPECT_FLOAT_EQ(follower.speed, 2);
}

// ---------------------------------------------------------------- rage tint and the band

TEST_F(BatTest, RageTintWhileOnFireAndAuthoredColourOtherwise) {
  Target& bat = flyingBat();
  const Color authored{0.8f, 0.9f, 1, 1};
  EXPECT_EQ(sprite(bat).color, authored);
  setLevelField(&LevelFields::onFire, true);
  driver.run(1);
  EXPECT_EQ(sprite(bat).color, bat.rageColor);
  EXPECT_TRUE(bat.colorChanged);
  sprite(bat).color = {0, 1, 0, 1};  // the tint is applied once, not every frame
  driver.run(1);
  EXPECT_EQ(sprite(bat).color, (Color{0, 1, 0, 1}));
  setLevelField(&LevelFields::onFire, false);
  driver.run(1);
  EXPECT_EQ(sprite(bat).color, authored);
  EXPECT_FALSE(bat.colorChanged);
  sprite(bat).color = {0, 1, 0, 1};  // while rage is off the authored colour comes back each frame
  driver.run(1);
  EXPECT_EQ(sprite(bat).color, authored);
}

struct Band {
  float y;
  bool gone;
};

class BatBand : public BatTest, public ::testing::WithParamInterface<Band> {};

TEST_P(BatBand, LeavingTheBandRemovesTheBatAndCountsItOnce) {
  Target& bat = makeBat({0, GetParam().y, 0});
  ObjectRef ref(&bat.gameObject());
  driver.run(5);
  EXPECT_EQ(!ref, GetParam().gone);
  EXPECT_EQ(levelState().batCount(), GetParam().gone ? 1 : 0);
  EXPECT_EQ(levelState().batInstantDeath(), 0);
}

INSTANTIATE_TEST_SUITE_P(Heights, BatBand,
                         ::testing::Values(Band{7.95f, true}, Band{7.85f, false},
                                           Band{-6.05f, true}, Band{-5.95f, false}));

TEST_F(BatTest, AKilledBatThatFallsOutIsCountedInBothCounters) {
  Target& bat = flyingBat();
  Knife& knife = makeKnife(engine);
  hit(bat, knife);
  ObjectRef knifeRef(&knife.gameObject());
  bat.gameObject().setPosition({0.5f, -6.5f, 0});
  driver.run(3);
  EXPECT_EQ(levelState().batInstantDeath(), 1);
  EXPECT_EQ(levelState().batCount(), 1);
  EXPECT_FALSE(knifeRef);  // the stuck knife goes with it
}

}  // namespace
}  // namespace sky::targets_test
