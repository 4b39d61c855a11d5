// The rage streak as knives build it, the cap at 4, and the knife's ends of rage.
#include "knife/knife_test_scene.h"
#include "level_fixture.h"

namespace sky {
namespace {

using testing::KnifeScene;

using KnifeRage = KnifeScene;

TEST_F(KnifeRage, OrdinaryHitsWarmUpAtThreeAndTurnRageOnOnceAtFour) {
  struct Step {
    int streak;
    bool flamesShown;
    int begins, starts;
    bool onFire;
  };
  // The fifth ordinary hit finds the streak at 4: it stays there and nothing starts again.
  const Step steps[] = {{1, false, 0, 0, false},
                        {2, false, 0, 0, false},
                        {3, true, 1, 0, false},
                        {4, true, 1, 1, true},
                        {4, true, 1, 1, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.streak);
    hit(risingKnife());
    EXPECT_EQ(levelState().correctHits(), s.streak);
    EXPECT_EQ(flames().activeSelf(), s.flamesShown);
    EXPECT_EQ(backdrop().triggerCount("begin"), s.begins);
    EXPECT_EQ(backdrop().triggerCount("start"), s.starts);
    EXPECT_EQ(fireAnimator().triggerCount("start"), s.starts);
    EXPECT_EQ(fireAnimator().triggerCount("begin"), 0);
    EXPECT_EQ(levelState().onFire(), s.onFire);
    EXPECT_EQ(audio.plays[&flamesSound()], s.starts) << "the rage sound starts with rage";
  }
}

TEST_F(KnifeRage, AMissBelowThreeKeepsTheStreak) {
  hit(risingKnife());
  Knife& miss = throwKnife();
  driver.runUntil([&] { return miss.knifeOut; }, 200);
  EXPECT_EQ(levelState().correctHits(), 1);
  hit(risingKnife());
  hit(risingKnife());
  EXPECT_EQ(levelState().correctHits(), 3);
  EXPECT_TRUE(flames().activeSelf());
  EXPECT_EQ(backdrop().triggerCount("end"), 0);
}

TEST_F(KnifeRage, TwoOrdinaryKnivesHittingAtThreeLeaveTheStreakAtFour) {
  setLevelField(&LevelFields::correctHits, 3);
  Knife& a = throwKnife();
  Knife& b = throwKnife(false, 1);
  driver.run(2);
  hit(a);
  hit(b);
  EXPECT_EQ(levelState().correctHits(), 4) << "the streak never goes above rage";
  EXPECT_TRUE(levelState().onFire());
  EXPECT_EQ(backdrop().triggerCount("start"), 1);
  EXPECT_EQ(fireAnimator().triggerCount("start"), 1);

  // At 4 the rage still ends the ordinary ways, here by a miss.
  Knife& miss = throwKnife();
  driver.runUntil([&] { return miss.knifeOut; }, 200);
  EXPECT_EQ(levelState().correctHits(), 0);
  EXPECT_FALSE(levelState().onFire());
}

TEST_F(KnifeRage, AFireKnifesFirstTargetEndsTheRageAndResetsAfterAPause) {
  for (int i = 0; i < 4; ++i) hit(risingKnife());
  ASSERT_TRUE(levelState().onFire());
  const int stopsBefore = audio.stops[&flamesSound()];

  Knife& fire = risingKnife(true);
  hit(fire);
  EXPECT_EQ(levelState().correctHits(), 0);
  EXPECT_FALSE(levelState().onFire());
  EXPECT_EQ(backdrop().triggerCount("end"), 1);
  EXPECT_EQ(fireAnimator().triggerCount("end"), 1);
  EXPECT_EQ(audio.stops[&flamesSound()] - stopsBefore, 1);
  EXPECT_TRUE(fire.isFireKnife()) << "it stays a fire knife for the rest of its flight";
  EXPECT_EQ(bloodSplashes(), 5);

  driver.run(17);
  EXPECT_TRUE(flames().activeSelf());
  EXPECT_TRUE(pending(backdrop(), "end"));
  driver.run(1);  // 0.3 s
  EXPECT_FALSE(flames().activeSelf());
  EXPECT_FALSE(pending(backdrop(), "end"));
  EXPECT_FALSE(pending(fireAnimator(), "end"));
}

TEST_F(KnifeRage, AKnifeDestroyedWithinThePauseLeavesTheFlamesShown) {
  setLevelField(&LevelFields::correctHits, 3);
  flames().setActive(true);
  Knife& k = risingKnife(true);
  hit(k);
  engine.destroy(k.gameObject());
  driver.runSeconds(0.5);
  EXPECT_TRUE(flames().activeSelf());
  EXPECT_TRUE(pending(backdrop(), "end"));
}

TEST_F(KnifeRage, APendingStopRageActsOnlyAtThreeOrFour) {
  for (int streak = 0; streak <= 4; ++streak) {
    SCOPED_TRACE(streak);
    setLevelField(&LevelFields::correctHits, streak);
    setLevelField(&LevelFields::onFire, streak == 4);
    setLevelField(&LevelFields::stopRage, true);
    flames().setActive(streak >= 3);
    const int endsBefore = backdrop().triggerCount("end");
    const int stopsBefore = audio.stops[&flamesSound()];

    Knife& k = throwKnife();
    driver.run(1);
    if (streak >= 3) {
      EXPECT_FALSE(levelState().stopRage());
      EXPECT_EQ(levelState().correctHits(), 0);
      EXPECT_FALSE(levelState().onFire());
      EXPECT_EQ(backdrop().triggerCount("end") - endsBefore, 1);
      EXPECT_EQ(fireAnimator().triggerCount("end"), 0) << "the fast end leaves the fire object";
      EXPECT_FALSE(flames().activeSelf()) << "hidden at once";
      EXPECT_EQ(audio.stops[&flamesSound()] - stopsBefore, 1);
      driver.runSeconds(0.5);
      EXPECT_TRUE(pending(backdrop(), "end")) << "the fast end never resets its trigger";
      backdrop().resetTrigger("end");
    } else {
      EXPECT_TRUE(levelState().stopRage()) << "stays pending";
      EXPECT_EQ(levelState().correctHits(), streak);
      EXPECT_EQ(backdrop().triggerCount("end") - endsBefore, 0);
    }
    engine.destroy(k.gameObject());
    driver.run(1);
  }
}

TEST_F(KnifeRage, StopFireHidesTheKnifesOwnFlamesAndTrailAfterTwoSeconds) {
  Knife& k = risingKnife(true);
  // Holds the knife in place. At speed 20 it would climb 40 units in two seconds, far past the top
  // edge, and be destroyed before StopFire finished.
  k.stop = true;
  GameObject* ownFlames = k.gameObject().child(0);
  ownFlames->setActive(true);
  k.startSequence(k.StopFire());
  // 1.9 s and then 0.2 s more bracket the two-second delay: nothing has changed at 1.9, and both
  // flames and trail are off by 2.1.
  driver.runSeconds(1.9);
  EXPECT_TRUE(ownFlames->activeSelf());
  EXPECT_TRUE(k.isFireKnife());
  driver.runSeconds(0.2);
  EXPECT_FALSE(ownFlames->activeSelf());
  EXPECT_FALSE(k.isFireKnife());
}

}  // namespace
}  // namespace sky
