// A thrown knife: measured velocity, the miss, the top and bottom edges, contacts and blood.
#include <cmath>
#include <set>

#include "knife/knife_test_scene.h"
#include "level_fixture.h"

namespace sky {
namespace {

using testing::KnifeScene;

using KnifeFlight = KnifeScene;

TEST_F(KnifeFlight, FirstFrameStepMeasuresZeroSoAnEarlyContactIsNotRising) {
  Knife& k = throwKnife();
  driver.run(1);
  EXPECT_EQ(k.velocity.y, 0);
  EXPECT_GT(k.gameObject().position().y, -5.03f);  // it moved nonetheless

  // Not rising: blood, but no hit for the streak, so a later rising contact still counts.
  hit(k);
  EXPECT_FALSE(k.targetHit);
  EXPECT_EQ(levelState().correctHits(), 0);
  EXPECT_EQ(bloodSplashes(), 1);

  driver.run(1);
  EXPECT_NEAR(k.velocity.y, 20, 1e-3);
  EXPECT_NEAR(k.velocity.x, 0, 1e-4);
  hit(k);
  EXPECT_TRUE(k.targetHit);
  EXPECT_EQ(levelState().correctHits(), 1);
  EXPECT_EQ(bloodSplashes(), 2);
}

TEST_F(KnifeFlight, VelocityIsTheLastFrameMovementEvenWhenCarried) {
  Knife& k = risingKnife();
  // stop ends the knife's own flight but not the measuring. Each step measures before it moves the
  // knife, so the step right after stop still reports 20 and the next one reports 0.
  k.stop = true;  // as when stuck in a target that then moves it
  driver.run(1);
  EXPECT_NEAR(k.velocity.y, 20, 1e-3) << "the flight of the frame before";
  driver.run(1);
  EXPECT_NEAR(k.velocity.y, 0, 1e-4);
  // A shift made from outside between two frames is measured like flight: 0.1 and -0.2 units in
  // 1/60 s read as 6 and -12 units a second.
  k.gameObject().setPosition(k.gameObject().position() + Vec3{0.1f, -0.2f, 0});
  driver.run(1);
  EXPECT_NEAR(k.velocity.x, 6, 1e-3);
  EXPECT_NEAR(k.velocity.y, -12, 1e-3);
}

// One miss: the streak and kind of knife going in, and whether rage is expected to end. In the
// table it ends for a streak of 3 or more, or for a fire knife whatever the streak.
struct MissCase {
  int streak;
  bool fireKnife;
  bool endsRage;
};

TEST_F(KnifeFlight, AKnifeRisingPastEverythingIsAMissThenAWrongHitThenGone) {
  const MissCase cases[] = {{0, false, false}, {1, false, false}, {2, false, false},
                            {3, false, true},  {4, false, true},  {0, true, true},
                            {2, true, true}};
  for (const MissCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "streak " << c.streak << " fire " << c.fireKnife);
    setLevelField(&LevelFields::correctHits, c.streak);
    setLevelField(&LevelFields::onFire, c.streak == 4);
    setLevelField(&LevelFields::detectedWrongHit, false);
    const int endsBefore = backdrop().triggerCount("end");
    const int fireEndsBefore = fireAnimator().triggerCount("end");
    Knife& k = throwKnife(c.fireKnife);
    ObjectRef obj(&k.gameObject());

    driver.runUntil([&] { return k.gameObject().position().y > 6.5f; }, 200);
    EXPECT_TRUE(k.knifeOut);
    EXPECT_FALSE(levelState().detectedWrongHit());
    EXPECT_EQ(levelState().correctHits(), c.endsRage ? 0 : c.streak);
    EXPECT_EQ(backdrop().triggerCount("end") - endsBefore, c.endsRage ? 1 : 0);
    EXPECT_EQ(fireAnimator().triggerCount("end") - fireEndsBefore, c.endsRage ? 1 : 0);
    if (c.endsRage) {
      EXPECT_FALSE(levelState().onFire());
    }

    driver.runUntil([&] { return k.gameObject().position().y > 8; }, 200);
    EXPECT_TRUE(levelState().detectedWrongHit());
    // The miss is judged once: no second end of rage on the way out.
    EXPECT_EQ(backdrop().triggerCount("end") - endsBefore, c.endsRage ? 1 : 0);
    driver.run(17);
    EXPECT_TRUE(obj) << "destroyed before 0.3 s";
    driver.run(1);
    EXPECT_FALSE(obj) << "still there 0.3 s after crossing y 8";
  }
}

TEST_F(KnifeFlight, AFireKnifeThatCarriedATargetLeavesWithoutAWrongHit) {
  Knife& k = risingKnife(true);
  k.fireKnifeHit = true;  // as a bat carried off by it sets
  k.targetHit = true;
  driver.runUntil([&] { return k.gameObject().position().y > 8; }, 200);
  driver.run(1);
  EXPECT_FALSE(levelState().detectedWrongHit());
}

TEST_F(KnifeFlight, AKnifeBelowTheBandIsDestroyedWithoutAWrongHit) {
  Knife& k = risingKnife();
  ObjectRef obj(&k.gameObject());
  k.stop = true;
  k.gameObject().setPosition({0, -6.2f, 0});
  driver.run(18);
  EXPECT_TRUE(obj);
  driver.run(1);
  EXPECT_FALSE(obj);
  EXPECT_FALSE(levelState().detectedWrongHit());
}

TEST_F(KnifeFlight, StrikingAStuckKnifeBouncesOffSpinningWithoutBlood) {
  std::set<int> signs;
  for (int seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    seedRandom(seed);
    setLevelField(&LevelFields::correctHits, 3);
    setLevelField(&LevelFields::detectedWrongHit, false);
    const int endsBefore = backdrop().triggerCount("end");
    Knife& k = risingKnife();
    hit(k, "StickedKnife");

    EXPECT_TRUE(levelState().detectedWrongHit());
    EXPECT_TRUE(k.stop);
    EXPECT_EQ(levelState().correctHits(), 0);
    EXPECT_EQ(backdrop().triggerCount("end") - endsBefore, 1);
    auto* body = k.gameObject().get<Rigidbody2D>();
    EXPECT_EQ(body->type(), BodyType::Dynamic);
    const float spin = body->pendingAngularImpulse;
    EXPECT_EQ(spin, std::round(spin));
    EXPECT_GE(std::fabs(spin), 7);
    EXPECT_LE(std::fabs(spin), 15);
    signs.insert(spin > 0 ? 1 : -1);
    EXPECT_FALSE(k.gameObject().get<BoxCollider2D>()->enabled());
    EXPECT_EQ(bloodSplashes(), 0);
    EXPECT_FALSE(k.targetHit);

    const float y = k.gameObject().position().y;
    driver.run(1);
    EXPECT_EQ(k.gameObject().position().y, y) << "a stopped knife does not fly on by itself";
    engine.destroy(k.gameObject());
    driver.run(1);
  }
  EXPECT_EQ(signs.size(), 2u) << "the spin goes either way";
}

TEST_F(KnifeFlight, AStuckKnifeContactCountsAsAHitWhenNotRisingOrWhenStuckItself) {
  // Not rising: an ordinary falling contact (blood only).
  Knife& early = throwKnife();
  driver.run(1);
  hit(early, "StickedKnife");
  EXPECT_FALSE(early.stop);
  EXPECT_TRUE(early.gameObject().get<BoxCollider2D>()->enabled());
  EXPECT_EQ(bloodSplashes(), 1);
  EXPECT_EQ(levelState().correctHits(), 0);

  // A knife that is itself stuck in a big bat does not bounce off another stuck knife.
  Knife& stuck = risingKnife();
  stuck.gameObject().tag = "StickedKnife";
  hit(stuck, "StickedKnife");
  EXPECT_FALSE(stuck.stop);
  EXPECT_FALSE(levelState().detectedWrongHit());
  EXPECT_TRUE(stuck.targetHit);
  EXPECT_EQ(levelState().correctHits(), 1);
  EXPECT_EQ(bloodSplashes(), 2);
}

TEST_F(KnifeFlight, CountersAndOtherKnivesAreIgnored) {
  for (const char* tag : {"coinsScore", "loseCoin", "knife"}) {
    SCOPED_TRACE(tag);
    Knife& k = risingKnife();
    hit(k, tag);
    EXPECT_FALSE(k.targetHit);
    EXPECT_EQ(levelState().correctHits(), 0);
    EXPECT_EQ(bloodSplashes(), 0);
  }
}

TEST_F(KnifeFlight, OnlyTheFirstRisingContactCountsAndSplashes) {
  Knife& k = risingKnife();
  hit(k, "bat");
  hit(k, "bigBat");
  driver.run(1);
  hit(k, "bat");
  EXPECT_EQ(levelState().correctHits(), 1);
  EXPECT_EQ(bloodSplashes(), 1);
}

TEST_F(KnifeFlight, BloodSplashGoesAwayByItself) {
  Knife& k = risingKnife();
  hit(k);
  ASSERT_EQ(bloodSplashes(), 1);
  // The two waits bracket the splash's life: present at 0.9 s, gone by 1.1 s.
  driver.runSeconds(0.9);
  EXPECT_EQ(bloodSplashes(), 1);
  driver.runSeconds(0.2);
  EXPECT_EQ(bloodSplashes(), 0);
}

}  // namespace
}  // namespace sky
