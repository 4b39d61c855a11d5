// The big bat: hits counted per kind, turning mad, the one speed-up, the fire shield, stuck
// knives, and what a death pays.
#include <gtest/gtest.h>

#include <vector>

#include "level_fixture.h"
#include "platform/services/vibration.h"
#include "targets/hinje.h"
#include "targets/target.h"
#include "targets/target_test_kit.h"

namespace sky::targets_test {
namespace {

// The height decides the sign of the death kick: its base is 1, so at y = 1.5 the vertical part is
// 30 x (1 - 1.5) = -15.
constexpr Vec3 kBigAt{0.4f, 1.5f, 0};
// A copy of the constant private to big_bat.cpp; the two have to be changed together, since the
// tint checks compare exactly.
constexpr Color kHurtTint{0.9811321f, 0.6710573f, 0.6710573f, 1};
constexpr float kFlyingSpeed = 2;

// FireSpent is a fire knife that has already carried off a target. It keeps its fire effects and
// reward, but counts as one hit and does not stick.
enum class Blow { Ordinary, Fire, FireSpent };

class BigBatTest : public TargetTest {
 protected:
  Target& makeBigBat(const std::string& tag, Vec3 at = kBigAt) {
    GameObject& o = makeTargetBody(engine, tag, at, kFlyingSpeed);
    o.get<Rigidbody2D>()->bodyType = BodyType::Dynamic;
    o.add<CapsuleCollider2D>();
    o.add<HingeJoint2D>();
    auto& hinje = o.add<Hinje>();
    hinje.setEnabled(false);
    hinje.velocityThreshold = 60;
    auto& b = o.add<Target>();
    if (tag == "middleBat" || tag == "bigBat") {
      takeRuleOf(b, tag == "bigBat" ? "BigBat" : "MiddleBat");
    } else {  // another heavy target: three lives, paid as a middle bat, mad at a fire hit
      takeRuleOf(b, "MiddleBat");
      b.health = 3;
      b.fireKickBase = 10;
      b.madOnFireHit = true;
    }
    b.noKnifeDeathSprite = {"bigbat_dead"};
    b.noKnifeDeathSpriteMiddle1 = {"bigbat_dead_mid1"};
    b.noKnifeDeathSpriteMiddle2 = {"bigbat_dead_mid2"};
    b.noKnifeDeathSpriteDown = {"bigbat_dead_down"};
    b.animator = o.get<Animator>();
    b.coin = coinTemplate();
    b.floatingTextPrefab = floatingTextTemplate();
    b.hitSound = {"bigbat_hit"};
    b.rageColor = {1, 0.2f, 0.2f, 1};
    driver.run(40);  // popped in and flying
    return b;
  }
  Knife& knifeFor(Blow blow, float x = -0.2f) {
    KnifeSetup s{.at = {x, 0.8f, 0}};
    s.fire = blow != Blow::Ordinary;
    s.fireKnifeHit = blow == Blow::FireSpent;
    s.hitsCount = blow == Blow::FireSpent ? 1 : 0;
    return makeKnife(engine, s);
  }
  /// Strikes with a fresh knife, then lets any fire shield pass.
  Knife& strike(Target& b, Blow blow) {
    Knife& k = knifeFor(blow);
    b.onTriggerEnter(boxOf(k));
    return k;
  }
  void letShieldPass() { driver.run(31); }
  static bool alive(Target& b) { return b.gameObject().get<CircleCollider2D>()->enabled(); }
  static float pathSpeed(Target& b) { return b.gameObject().get<FollowPath>()->speed; }
  static int mad(Target& b) { return b.animator->triggerCount("mad"); }
  static bool swinging(Target& b) { return b.gameObject().get<Hinje>()->enabled(); }
};

// ---------------------------------------------------------------- counting hits

struct Course {
  const char* name;
  const char* tag;
  std::vector<Blow> blows;
  int knifeHits;
  bool dead;
  int madTriggers;
  // Multiplies kFlyingSpeed: 1 when the speed-up was skipped or not yet due, 1.5 once it has
  // happened.
  float speedFactor;
};

class BigBatCourse : public BigBatTest, public ::testing::WithParamInterface<Course> {};

TEST_P(BigBatCourse, HitsAddUpToItsHealth) {
  const Course& c = GetParam();
  Target& b = makeBigBat(c.tag);
  for (Blow blow : c.blows) {
    strike(b, blow);
    letShieldPass();
  }
  EXPECT_EQ(b.knifeHits, c.knifeHits);
  EXPECT_EQ(!alive(b), c.dead);
  EXPECT_EQ(levelState().batInstantDeath(), c.dead ? 1 : 0);
  EXPECT_EQ(mad(b), c.madTriggers);
  EXPECT_EQ(swinging(b), c.madTriggers > 0);
  EXPECT_FLOAT_EQ(pathSpeed(b), kFlyingSpeed * c.speedFactor);
}

using B = Blow;
// The speed-up comes only when the total is exactly one short of health. A "bigBat" hit once and
// then by fire goes 1, 3 and skips it, and turns mad twice: at the first hit and again by the
// fire. A "middleBat" struck by fire goes from 0 straight to 2, so it dies with neither. In the
// reverse order a "bigBat" stops at 2 and does speed up.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BigBatCourse,
    ::testing::Values(
        Course{"MiddleOneHit", "middleBat", {B::Ordinary}, 1, false, 1, 1.5f},
        Course{"MiddleTwoHits", "middleBat", {B::Ordinary, B::Ordinary}, 2, true, 1, 1.5f},
        Course{"MiddleFireKillsWithoutMad", "middleBat", {B::Fire}, 2, true, 0, 1},
        Course{"MiddleSpentFireCountsOne", "middleBat", {B::FireSpent}, 1, false, 1, 1.5f},
        Course{"BigOneHit", "bigBat", {B::Ordinary}, 1, false, 1, 1},
        Course{"BigTwoHits", "bigBat", {B::Ordinary, B::Ordinary}, 2, false, 1, 1.5f},
        Course{"BigThreeHits", "bigBat", {B::Ordinary, B::Ordinary, B::Ordinary}, 3, true, 1, 1.5f},
        Course{"BigFireLeavesOneHit", "bigBat", {B::Fire}, 2, false, 1, 1.5f},
        Course{"BigHitThenFireSkipsTheSpeedUp", "bigBat", {B::Ordinary, B::Fire}, 3, true, 2, 1},
        Course{"BigFireThenHit", "bigBat", {B::Fire, B::Ordinary}, 3, true, 1, 1.5f},
        Course{"OtherTagHasThreeLives", "", {B::Ordinary, B::Ordinary}, 2, false, 1, 1.5f},
        Course{"OtherTagFireGoesMad", "", {B::Fire}, 2, false, 1, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BigBatTest, HealthComesFromTheTemplate) {
  EXPECT_EQ(makeBigBat("middleBat").health, 2);
  EXPECT_EQ(makeBigBat("bigBat", {-1, 1, 0}).health, 3);
  EXPECT_EQ(makeBigBat("", {1, 1, 0}).health, 3);
}

TEST_F(BigBatTest, SlowKnivesAndOtherTagsPassThrough) {
  Target& b = makeBigBat("bigBat");
  Knife& slow = makeKnife(engine, {.velocityY = 5, .hitVelocity = 5});
  b.onTriggerEnter(boxOf(slow));
  Knife& stuck = knifeFor(Blow::Ordinary);
  stuck.gameObject().tag = "StickedKnife";
  b.onTriggerEnter(boxOf(stuck));
  EXPECT_EQ(b.knifeHits, 0);
  EXPECT_EQ(slow.gameObject().parent(), nullptr);
  EXPECT_FALSE(stuck.stop);
}

TEST_F(BigBatTest, EveryAcceptedHitVibratesAndPlaysItsSound) {
  Target& b = makeBigBat("bigBat");
  auto& audio = *b.gameObject().get<AudioSource>();
  const int vibrations = vibrationCount();
  for (int i = 0; i < 3; ++i) strike(b, Blow::Ordinary);
  EXPECT_EQ(audio.playCount(), 3);
  EXPECT_EQ(audio.lastClip(), (AudioClip{"bigbat_hit"}));
  EXPECT_EQ(vibrationCount(), vibrations + 3);
  sharedVariables().vibrateEnable = 0;
  Target& quiet = makeBigBat("middleBat", {-1, 1, 0});
  strike(quiet, Blow::Ordinary);
  EXPECT_EQ(vibrationCount(), vibrations + 3);
}

// ---------------------------------------------------------------- tint

struct Tint {
  const char* tag;
  // One less than the bat's health: 2 for a "bigBat" or another tag, 1 for a "middleBat".
  int hitsToHurt;
  bool reddish;
};

class BigBatTint : public BigBatTest, public ::testing::WithParamInterface<Tint> {};

TEST_P(BigBatTint, OneHitBeforeTheEndOnlyABigBatTurnsReddish) {
  Target& b = makeBigBat(GetParam().tag);
  auto& sprite = *b.gameObject().get<SpriteRenderer>();
  driver.run(1);
  const Color before = sprite.color;
  for (int i = 0; i < GetParam().hitsToHurt; ++i) strike(b, Blow::Ordinary);
  EXPECT_EQ(sprite.color == kHurtTint, GetParam().reddish);
  if (!GetParam().reddish) {
    EXPECT_EQ(sprite.color, before);
  }
  driver.run(1);  // rage is off: the next frame step paints it white again
  EXPECT_EQ(sprite.color, (Color{1, 1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, BigBatTint,
                         ::testing::Values(Tint{"bigBat", 2, true}, Tint{"middleBat", 1, false},
                                           Tint{"", 2, false}));

TEST_F(BigBatTest, ReddishTintLastsWhileRageIsOn) {
  setLevelField(&LevelFields::onFire, true);
  Target& b = makeBigBat("bigBat");
  auto& sprite = *b.gameObject().get<SpriteRenderer>();
  EXPECT_EQ(sprite.color, b.rageColor);
  strike(b, Blow::Ordinary);
  strike(b, Blow::Ordinary);
  driver.run(10);
  EXPECT_EQ(sprite.color, kHurtTint);
  setLevelField(&LevelFields::onFire, false);
  driver.run(1);
  EXPECT_EQ(sprite.color, (Color{1, 1, 1, 1}));
}

TEST_F(BigBatTest, WhiteWhileRageIsOffWhateverItWasAuthored) {
  Target& b = makeBigBat("bigBat");
  EXPECT_EQ(b.gameObject().get<SpriteRenderer>()->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(b.oldColor, (Color{0.8f, 0.9f, 1, 1}));
}

// ---------------------------------------------------------------- fire shield

TEST_F(BigBatTest, AfterAFireHitEveryKnifeIsIgnoredForHalfASecond) {
  Target& b = makeBigBat("bigBat");
  strike(b, Blow::Fire);
  EXPECT_TRUE(b.fireKnifeHit);
  EXPECT_TRUE(b.gameObject().child(1)->activeSelf());
  driver.run(29);
  Knife& early = strike(b, Blow::Ordinary);
  EXPECT_EQ(b.knifeHits, 2);
  EXPECT_EQ(early.gameObject().parent(), nullptr);
  EXPECT_EQ(early.gameObject().tag, "knife");
  driver.run(1);  // 0.5 s after the fire hit
  EXPECT_FALSE(b.fireKnifeHit);
  strike(b, Blow::Ordinary);
  EXPECT_EQ(b.knifeHits, 3);
}

TEST_F(BigBatTest, AnOrdinaryHitRaisesNoShield) {
  Target& b = makeBigBat("bigBat");
  strike(b, Blow::Ordinary);
  EXPECT_FALSE(b.fireKnifeHit);
  EXPECT_FALSE(b.gameObject().child(1)->activeSelf());
  strike(b, Blow::Ordinary);
  EXPECT_EQ(b.knifeHits, 2);
}

TEST_F(BigBatTest, ASpentFireKnifeFliesThroughButStillShieldsAndShowsFlames) {
  Target& b = makeBigBat("middleBat");
  Knife& k = strike(b, Blow::FireSpent);
  EXPECT_EQ(k.gameObject().parent(), nullptr);
  EXPECT_EQ(k.gameObject().tag, "knife");
  EXPECT_FALSE(k.stop);
  EXPECT_TRUE(b.fireKnifeHit);
  EXPECT_TRUE(b.gameObject().child(1)->activeSelf());
  EXPECT_EQ(b.knifeHits, 1);
  EXPECT_EQ(b.rb2D->pendingForce, (Vec2{}));  // counted as an ordinary hit: no fire kick
}

// ---------------------------------------------------------------- stuck knives

TEST_F(BigBatTest, KnivesStickAtARandomHeightAndStopCollidingAtDeath) {
  Target& b = makeBigBat("bigBat");
  std::vector<Knife*> knives;
  for (int i = 0; i < 3; ++i) {
    knives.push_back(&strike(b, Blow::Ordinary));
    Knife& k = *knives.back();
    GameObject& o = k.gameObject();
    EXPECT_EQ(o.tag, "StickedKnife");
    EXPECT_TRUE(k.stop);
    EXPECT_EQ(o.parent(), &b.gameObject());
    EXPECT_NEAR(o.position().x, -0.2f, 1e-5);
    EXPECT_GE(o.position().y, kBigAt.y + k.posHightMinB - 1e-5f);
    EXPECT_LE(o.position().y, kBigAt.y + k.posHightMaxB + 1e-5f);
    EXPECT_EQ(boxOf(k).size, (Vec2{k.colliderSizeXBB, k.colliderSizeYBB}));
    EXPECT_EQ(boxOf(k).offset, (Vec2{k.colliderOffsetXBB, k.colliderOffsetYBB}));
    EXPECT_EQ(boxOf(k).enabled(), i < 2) << "knife " << i;
  }
  EXPECT_FALSE(boxOf(*knives[0]).enabled());
  EXPECT_FALSE(boxOf(*knives[1]).enabled());
  EXPECT_FALSE(knives[0]->fireKnifeHit);
  EXPECT_EQ(knives[0]->knifeHitsCount, 0);  // the big bat leaves the knife's own counts alone
  EXPECT_FALSE(knives[0]->KnifeHit);
}

TEST_F(BigBatTest, AFreshFireKnifeSticksToo) {
  Target& b = makeBigBat("bigBat");
  Knife& k = strike(b, Blow::Fire);
  EXPECT_EQ(k.gameObject().tag, "StickedKnife");
  EXPECT_EQ(k.gameObject().parent(), &b.gameObject());
  EXPECT_FALSE(k.fireKnifeHit);
}

// ---------------------------------------------------------------- kicks and death

TEST_F(BigBatTest, FireKickThrowsAMiddleBatHigher) {
  for (const char* tag : {"middleBat", "bigBat"}) {
    Target& b = makeBigBat(tag, kBigAt);
    strike(b, Blow::Fire);
    const float base = std::string(tag) == "middleBat" ? 15 : 10;
    float up = 30 * (base - kBigAt.y);
    float side = (kBigAt.x + 0.2f) * 300;
    if (std::string(tag) == "middleBat") {  // the fire hit kills: the death kick follows
      up += 30 * (1 - kBigAt.y);
      side += (kBigAt.x + 0.2f) * 10;
    }
    EXPECT_NEAR(b.rb2D->pendingForce.y, up, 1e-3) << tag;
    EXPECT_NEAR(b.rb2D->pendingForce.x, side, 1e-3) << tag;
    destroy(b.gameObject());
    driver.run(1);
  }
}

TEST_F(BigBatTest, DeathFlingsSpinsAndSwitchesEverythingOff) {
  Target& b = makeBigBat("middleBat");
  strike(b, Blow::Ordinary);
  EXPECT_EQ(b.rb2D->pendingForce, (Vec2{}));  // a hit that does not kill gives no kick
  letShieldPass();
  EXPECT_EQ(levelState().batInstantDeath(), 0);
  strike(b, Blow::Ordinary);
  EXPECT_NEAR(b.rb2D->pendingForce.y, 30 * (1 - kBigAt.y), 1e-3);
  EXPECT_NEAR(b.rb2D->pendingForce.x, (kBigAt.x + 0.2f) * 10, 1e-3);
  EXPECT_NEAR(b.rb2D->pendingTorque, (-0.2f - kBigAt.x) * 250, 1e-3);
  EXPECT_EQ(levelState().batInstantDeath(), 1);
  EXPECT_EQ(b.rb2D->bodyType, BodyType::Dynamic);  // never changed by the big bat

  GameObject& o = b.gameObject();
  EXPECT_FALSE(o.get<HingeJoint2D>()->enabled());
  EXPECT_FALSE(o.get<FollowPath>()->enabled());
  EXPECT_FALSE(o.get<CircleCollider2D>()->enabled());
  EXPECT_FALSE(o.get<CapsuleCollider2D>()->enabled());
  EXPECT_FALSE(b.animator->enabled());
  EXPECT_EQ(o.get<SpriteRenderer>()->color, b.oldColor);
  auto& sprite = *o.get<SpriteRenderer>();
  EXPECT_EQ(sprite.sprite.name, "bigbat_dead");
  driver.run(48);
  EXPECT_EQ(sprite.sprite.name, "bigbat_dead_mid1");
  driver.run(3);
  EXPECT_EQ(sprite.sprite.name, "bigbat_dead_mid2");
  driver.run(3);
  EXPECT_EQ(sprite.sprite.name, "bigbat_dead_down");
}

struct Payout {
  const char* name;
  const char* tag;
  std::vector<Blow> blows;
  const char* text;
  int score;
  bool red;
  int coins;
  float spread;
};

class BigBatPayout : public BigBatTest, public ::testing::WithParamInterface<Payout> {};

TEST_P(BigBatPayout, TheKillingKnifeDecidesTheReward) {
  const Payout& p = GetParam();
  Target& b = makeBigBat(p.tag);
  for (std::size_t i = 0; i < p.blows.size(); ++i) {
    strike(b, p.blows[i]);
    if (i + 1 < p.blows.size()) {
      EXPECT_EQ(levelState().currentScore(), 0);  // earlier hits add nothing
      EXPECT_EQ(countTagged("coinBat"), 0);
      letShieldPass();
    }
  }
  TextMesh* text = floatingText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, p.text);
  EXPECT_EQ(text->color, p.red ? (Color{1, 0, 0, 1}) : (Color{1, 1, 1, 1}));
  EXPECT_EQ(levelState().currentScore(), p.score);
  auto coins = tagged("coinBat");
  ASSERT_EQ(static_cast<int>(coins.size()), p.coins);
  for (auto* c : coins) {
    EXPECT_LE(std::abs(c->position().x - kBigAt.x), p.spread + 1e-5f);
    EXPECT_LE(std::abs(c->position().y - kBigAt.y), p.spread + 1e-5f);
  }
  EXPECT_EQ(b.coinHolder.get(), coins.back());
}

// The kind of the last knife doubles the reward, 15 to 30 and 25 to 50. A spent fire knife doubles
// it too, although it counts as a single hit. The number of coins and their spread depend on the
// tag alone.
INSTANTIATE_TEST_SUITE_P(
    Kills, BigBatPayout,
    ::testing::Values(
        Payout{"Middle", "middleBat", {B::Ordinary, B::Ordinary}, "+15", 15, false, 7, 0.45f},
        Payout{"MiddleByFire", "middleBat", {B::Fire}, "+30", 30, true, 7, 0.45f},
        Payout{"MiddleBySpentFire",
               "middleBat",
               {B::Ordinary, B::FireSpent},
               "+30",
               30,
               true,
               7,
               0.45f},
        Payout{
            "Big", "bigBat", {B::Ordinary, B::Ordinary, B::Ordinary}, "+25", 25, false, 10, 0.6f},
        Payout{"BigByFire", "bigBat", {B::Ordinary, B::Fire}, "+50", 50, true, 10, 0.6f},
        Payout{"OtherTagPaysAsMiddle",
               "",
               {B::Ordinary, B::Ordinary, B::Ordinary},
               "+15",
               15,
               false,
               7,
               0.45f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BigBatTest, ItsCoinsAreSetFlyingAFifthOfASecondAfterDeath) {
  Target& b = makeBigBat("middleBat");
  strike(b, Blow::Fire);
  driver.run(11);
  for (auto* c : tagged("coinBat")) EXPECT_FALSE(c->get<Coin>()->enabled());
  driver.run(1);
  for (auto* c : tagged("coinBat")) EXPECT_TRUE(c->get<Coin>()->enabled());
}

TEST_F(BigBatTest, ASpreadOfCoinsIsUsedNotJustItsCentre) {
  Target& b = makeBigBat("bigBat");
  for (int i = 0; i < 3; ++i) strike(b, Blow::Ordinary);
  float widest = 0;
  for (auto* c : tagged("coinBat")) widest = std::max(widest, std::abs(c->position().x - kBigAt.x));
  EXPECT_GT(widest, 0.45f);  // ten draws from +-0.6: some land beyond a middle bat's spread
}

TEST_F(BigBatTest, LeavingTheBandCountsOnceAliveOrDead) {
  Target& alive = makeBigBat("bigBat");
  alive.gameObject().get<FollowPath>()->setEnabled(false);
  alive.gameObject().setPosition({0, 8, 0});
  driver.run(3);
  EXPECT_EQ(levelState().batCount(), 1);
  EXPECT_EQ(levelState().batInstantDeath(), 0);

  Target& dead = makeBigBat("middleBat");
  strike(dead, Blow::Fire);
  ObjectRef stuck(dead.gameObject().children().back());
  dead.gameObject().setPosition({0, -6.5f, 0});
  driver.run(3);
  EXPECT_EQ(levelState().batCount(), 2);
  EXPECT_EQ(levelState().batInstantDeath(), 1);
  EXPECT_FALSE(stuck);  // its knives go with it
}

TEST_F(BigBatTest, ABlinkingBigBatHidesBothCollidersAndStopsWhenStruck) {
  GameObject& o = makeTargetBody(engine, "bigBat", kBigAt);
  o.add<CapsuleCollider2D>();
  auto& b = o.add<Target>();
  b.disappearBehavior = true;
  b.coin = coinTemplate();
  driver.run(61);
  EXPECT_FALSE(o.get<CircleCollider2D>()->enabled());
  EXPECT_FALSE(o.get<CapsuleCollider2D>()->enabled());
  driver.run(120);  // 3 s: visible again
  EXPECT_TRUE(o.get<CircleCollider2D>()->enabled());
  EXPECT_TRUE(o.get<CapsuleCollider2D>()->enabled());
  strike(b, Blow::Ordinary);
  driver.run(100);  // would be gone again by now
  EXPECT_TRUE(o.get<CapsuleCollider2D>()->enabled());
  EXPECT_TRUE(o.get<SpriteRenderer>()->enabled());
}

}  // namespace
}  // namespace sky::targets_test
