// The real menu, paced as the window paces it: drawn at the full rate for a while after it opens
// and after every touch, then at its idle rate; a touch during the idle rate is answered in the
// very next frame the display offers; a paused game draws nothing; a stage is never slowed.
#include "game_fixture.h"
#include "platform/core/components/pacing.h"
#include "platform/core/frame_pacer.h"

namespace sky {
namespace {

class IdleMenu : public testing::GameFixture {
 protected:
  FramePacer pacer;
  double now = 0;
  int owed = 0;  // fixed steps of the frames offered since the last one drawn

  /// One frame of a 60 Hz display, its input already fed in. True: stepped and drawn (it steps
  /// the game time of the frames skipped before it, as the window does).
  bool offer() {
    now += 1.0 / 60.0;
    ++owed;
    if (!pacer.due(engine, now)) return false;
    driver.run(owed);
    owed = 0;
    return true;
  }
  int drawnOf(int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) drawn += offer() ? 1 : 0;
    return drawn;
  }
  Vec2 centreOf(const std::string& name) {
    auto* r = named(name)->get<UIRect>();
    return {r->screenX + r->screenW / 2, r->screenY + r->screenH / 2};
  }
};

TEST_F(IdleMenu, TheMenuSlowsDownWhenLeftAloneAndAStageNever) {
  struct Case {
    const char* scene;
    int firstThreeSeconds, nextFourSeconds;  // frames drawn of 180, then of 240
  };
  for (Case c : {Case{"FirstScene", 180, 40}, Case{"Stage1", 180, 240}}) {
    SCOPED_TRACE(c.scene);
    launch(c.scene);
    EXPECT_EQ(drawnOf(180), c.firstThreeSeconds);
    EXPECT_NEAR(drawnOf(240), c.nextFourSeconds, 1);
  }
  const IdleFrameRate* rate = engine.findObjectOfType<IdleFrameRate>();
  EXPECT_EQ(rate, nullptr) << "a stage is drawn at the display's rate";
}

TEST_F(IdleMenu, ATapWhileIdleIsAnsweredInTheNextFrame) {
  launch("FirstScene");
  drawnOf(600);
  ASSERT_TRUE(pacer.idle());
  ASSERT_FALSE(shown("SettingsPanel"));
  while (offer()) {
  }  // now between two idle pictures: the next offered frame would be skipped
  const Vec2 at = centreOf("SettingsButton");
  const std::uint64_t before = engine.frameCount();
  engine.input().press(at);
  ASSERT_TRUE(offer()) << "the press is stepped in the frame it came before";
  EXPECT_GT(engine.frameCount(), before);
  EXPECT_FALSE(pacer.idle());
  engine.input().release(at);
  ASSERT_TRUE(offer());
  EXPECT_TRUE(shown("SettingsPanel")) << "the button fired on the release's own frame";
  // The full rate holds while someone is there.
  EXPECT_EQ(drawnOf(170), 170);
}

TEST_F(IdleMenu, APausedGameDrawsOnlyTheFrameItPausedIn) {
  launch("FirstScene");
  drawnOf(30);
  engine.setPaused(true);
  EXPECT_TRUE(offer());
  const std::uint64_t frames = engine.frameCount();
  EXPECT_EQ(drawnOf(600), 0);
  EXPECT_GT(pacer.waitFor(now), 0.1) << "a paused window sleeps until an event comes";
  EXPECT_EQ(engine.frameCount(), frames);
  engine.setPaused(false);
  EXPECT_TRUE(offer());
  EXPECT_EQ(drawnOf(170), 170) << "coming back counts as a touch";
}

TEST_F(IdleMenu, ANewSceneStartsAtTheFullRate) {
  launch("FirstScene");
  drawnOf(600);
  ASSERT_TRUE(pacer.idle());
  EXPECT_GT(pacer.waitFor(now), 0.0);
  // A drawn idle frame may step a whole idle interval (0.1 s), more than a busy frame's cap.
  EXPECT_GE(pacer.catchUpSeconds(5.0 / 60.0, 1.0 / 60.0), 0.1 + 1.0 / 60.0 - 1e-9);
  engine.loadScene("FirstScene");
  EXPECT_EQ(drawnOf(180), 180);
  EXPECT_EQ(pacer.catchUpSeconds(5.0 / 60.0, 1.0 / 60.0), 5.0 / 60.0);
  EXPECT_NEAR(drawnOf(240), 40, 1);
}

}  // namespace
}  // namespace sky
