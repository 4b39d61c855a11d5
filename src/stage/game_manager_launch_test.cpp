// Knife launching: what a tap throws, when the launcher re-arms, and when taps are ignored.
#include "level_fixture.h"
#include "platform/audio/audio_system.h"
#include "stage/stage_test_kit.h"

namespace sky::stage_test {
namespace {

// Checks the launcher from outside: a tap is fed in, a frame is stepped, and the knives in the
// scene, the knives left and the knives used show whether it threw. A throw needs a knife in hand,
// an elapsed re-arm, an unblocked launcher and a wave whose targets are not all struck. Each
// refusal test sets up one of these blocks and checks that the tap costs nothing.
class LaunchTest : public StageTest {};

TEST_F(LaunchTest, ATapThrowsAKnifeUnderThePointerAndGreysTheHighestIcon) {
  StageSetup s;
  s.knifeCount = 3;
  GameManager& g = loadStage(s);
  waitForWave(0);

  tapAndStep({270, 900});
  EXPECT_EQ(levelState().currentKnifeCount(), 2);
  EXPECT_EQ(g.knifeUsed, 1);
  EXPECT_EQ(icon(2).color, (Color{0.5f, 0.5f, 0.5f, 0.3f}));
  EXPECT_EQ(icon(1).color, (Color{1, 1, 1, 1}));
  ASSERT_NE(g.knifeHolder.get(), nullptr);
  Vec3 at = g.knifeHolder->position();
  Vec3 expected = engine.camera().screenToWorld({270, -5.5f, 10}, 1080, 1920);
  EXPECT_FLOAT_EQ(at.x, expected.x);
  EXPECT_FLOAT_EQ(at.y, expected.y);
  EXPECT_LT(at.y, -5.0f);  // just below the bottom edge
  EXPECT_FALSE(g.knifeHolder->get<TrailRenderer>()->enabled());
}

TEST_F(LaunchTest, TheLastKnifeLeavesNoneAndGreysIconZero) {
  StageSetup s;
  s.knifeCount = 1;
  loadStage(s);
  waitForWave(0);
  tapAndStep();
  EXPECT_EQ(levelState().currentKnifeCount(), 0);
  EXPECT_EQ(icon(0).color, (Color{0.5f, 0.5f, 0.5f, 0.3f}));
  driver.run(10);
  tapAndStep();
  EXPECT_EQ(knivesInScene(), 1);
  EXPECT_EQ(levelState().currentKnifeCount(), 0);
}

// A hit streak, whether it gives a fire knife, and two tap times on either side of the re-arm.
struct RearmCase {
  int streak;
  bool fire;
  double tooEarly;  // seconds after the throw
  double lateEnough;
};

TEST_F(LaunchTest, TheLauncherReArmsAfterATenthOrHalfASecondAfterAFireKnife) {
  engine.addSystem(std::make_unique<AudioSystem>());  // sources that play as their object wakes
  for (RearmCase c : {RearmCase{0, false, 0.05, 0.15},
                      {3, false, 0.05, 0.15},
                      {4, true, 0.4, 0.55},
                      {5, false, 0.05, 0.15}}) {
    SCOPED_TRACE("streak " + std::to_string(c.streak));
    useLevel();
    setLevelField(&LevelFields::correctHits, c.streak);
    StageSetup s;
    s.knifeCount = 5;
    loadStage(s);
    waitForWave(0);

    tapAndStep();
    ASSERT_EQ(knivesInScene(), 1);
    GameObject& first = *gm().knifeHolder;
    EXPECT_EQ(first.get<TrailRenderer>()->enabled(), c.fire);
    EXPECT_FLOAT_EQ(first.get<Knife>()->speed, c.fire ? 27.0f : 20.0f);
    EXPECT_EQ(first.child(0)->activeSelf(), c.fire);
    // Every knife is heard once: the whoosh, or the fire knife's roar instead of it.
    EXPECT_EQ(first.get<AudioSource>()->playCount(), 1);
    EXPECT_EQ(first.get<AudioSource>()->clip.name, c.fire ? "fire_throw" : "throw");

    driver.runSeconds(c.tooEarly - 1.0 / 60);
    tapAndStep();
    EXPECT_EQ(knivesInScene(), 1) << "tap before re-arm";
    EXPECT_EQ(gm().knifeUsed, 1);

    driver.runSeconds(c.lateEnough - c.tooEarly - 1.0 / 60);
    tapAndStep();
    EXPECT_EQ(knivesInScene(), 2) << "first tap after re-arm";
    EXPECT_EQ(levelState().currentKnifeCount(), 3);
  }
}

TEST_F(LaunchTest, ATapInTheFrameTheLastTargetDiesThrowsNothing) {
  StageSetup s;
  s.targets = {1, 1, 1, 1};
  GameManager& g = loadStage(s);
  waitForWave(0);
  driver.tap({540, 900});
  setLevelField(&LevelFields::batInstantDeath,
                1);  // struck in this frame's physics step, before the frame steps
  driver.run(1);
  EXPECT_EQ(knivesInScene(), 0);
  EXPECT_EQ(g.knifeUsed, 0);
  EXPECT_EQ(levelState().currentKnifeCount(), 3);
}

TEST_F(LaunchTest, NoTapCountsBeforeTheFirstWaveNorDuringAPhaseChange) {
  StageSetup s;
  s.knifeCount = 3;
  GameManager& g = loadStage(s);
  tapAndStep();  // intro
  EXPECT_EQ(knivesInScene(), 0);
  waitForWave(0);

  killAndRemoveAll(0);
  driver.run(1);  // the end-of-phase test starts the phase change
  ASSERT_EQ(g.phaseCount, 1);
  // Five rounds take about 1.6 s, which stays inside the two-second wait before the next wave.
  for (int i = 0; i < 5; ++i) {
    tapAndStep();
    driver.runSeconds(0.3);
  }
  EXPECT_EQ(knivesInScene(), 0);
  // Ignored taps must not count as used, or they would spoil the single-knife bonus.
  EXPECT_EQ(g.knifeUsed, 0);
  waitForWave(1);
  tapAndStep();
  EXPECT_EQ(knivesInScene(), 1);
  EXPECT_EQ(g.knifeUsed, 1);
}

TEST_F(LaunchTest, NoTapCountsWhileTheFailurePathRuns) {
  GameManager& g = loadStage();
  waitForWave(0);
  setLevelField(&LevelFields::pigeonDead, true);
  driver.run(1);
  ASSERT_TRUE(g.knifeHitCheck);
  tapAndStep();
  driver.runSeconds(1);
  tapAndStep();
  EXPECT_EQ(knivesInScene(), 0);
  EXPECT_EQ(g.knifeUsed, 0);
}

}  // namespace
}  // namespace sky::stage_test
