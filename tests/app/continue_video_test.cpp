// The continue video on the real game: the stand-in ads service in each of its modes, the real
// stage furniture, templates, physics and UI. While the video shows the game stands still; what
// the video's end gives is decided at the countdown's next tick.
#include <map>

#include "game_fixture.h"
#include "level_fixture.h"
#include "platform/core/components/audio.h"

namespace sky {
namespace {

class PauseRecorder : public AudioBackend {
 public:
  bool paused = false;
  void play(AudioSource&, const AudioClip&, float, bool) override {}
  void stop(AudioSource&) override {}
  bool isPlaying(const AudioSource&) const override { return false; }
  void setPaused(bool p) override { paused = p; }
  void forget(AudioSource&) override {}
};

class ContinueVideo : public testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    setAudioBackend(&audio);
  }
  void TearDown() override {
    setAudioBackend(nullptr);
    GameFixture::TearDown();
  }
  /// One knife; a bat circling at world x 2 in phase 0, and a pigeon hovering at x 0 if asked.
  void launchStage(bool pigeon) {
    testing::MapBuilder m;
    m.target(0, "Bat", {{460, 800}, {500, 760}, {540, 800}, {500, 840}}, "loop", 1);
    if (pigeon) m.target(0, "Pigeon", {{295, 800}, {305, 800}}, "linear", 0.05f);
    for (int p = 1; p < 4; ++p) m.target(p, "Bat", {{200, 400}, {400, 400}}, "linear", 1);
    launchMap("Stage3", m.map());
    GameManager* g = controller();
    ASSERT_TRUE(runUntil([&] { return !g->stopKnifeHit; }, 5)) << "phase 0 never began";
    driver.runSeconds(1);  // the targets have popped in
  }
  /// The only knife: straight at the pigeon, or far left of everything.
  void throwTheKnife(bool atPigeon) {
    driver.tap({atPigeon ? 540.0f : 60.0f, 300});
    driver.run(1);
    ASSERT_EQ(levelState().currentKnifeCount(), 0);
  }
  bool lost() { return shown("RestartButton"); }

  PauseRecorder audio;
};

struct Case {
  const char* why;
  AdsMode mode;
  bool pigeon;
  bool offered;    // the countdown comes up
  bool continues;  // the video's end gives the continue
};

TEST_F(ContinueVideo, TheGameStandsStillUnderTheVideoAndItsEndDecides) {
  for (Case c :
       {Case{"watched to the end", AdsMode::AlwaysReady, false, true, true},
        Case{"watched to the end after a struck pigeon", AdsMode::AlwaysReady, true, true, true},
        Case{"skipped", AdsMode::Skipping, false, true, false},
        Case{"failed", AdsMode::Failing, true, true, false},
        Case{"never ready", AdsMode::NeverReady, false, false, false}}) {
    SCOPED_TRACE(c.why);
    StandInAds& service = useAds(c.mode);
    freshProfile(c.why);
    launchStage(c.pigeon);
    throwTheKnife(c.pigeon);
    const char* message = c.pigeon ? "Wrong hit !" : "Out of Knives !";
    ASSERT_TRUE(runUntil([&] { return text("MessageText") == message; }, 3));
    if (!c.offered) {
      EXPECT_FALSE(shown("CountText"));
      EXPECT_TRUE(lost());
      continue;
    }
    ASSERT_TRUE(shown("CountText"));
    driver.runSeconds(2.5);
    const std::string countBefore = text("CountText");
    ASSERT_EQ(countBefore, "8");

    tapOn("ContinueButton");
    ASSERT_TRUE(service.showing());
    EXPECT_TRUE(shown("AdOverlay"));
    EXPECT_TRUE(audio.paused);
    const double gameTime = engine.time();
    tapOn("SkipButton");  // under the video: the video takes it, not the stage
    EXPECT_FALSE(controller()->skipBool);
    EXPECT_EQ(engine.time(), gameTime) << "game time stands still under the video";
    EXPECT_EQ(text("CountText"), countBefore);

    ASSERT_TRUE(runUntil([&] { return !service.showing(); }, 5));
    EXPECT_FALSE(shown("AdOverlay"));
    EXPECT_FALSE(audio.paused);
    EXPECT_LT(engine.time() - gameTime, 0.1) << "the countdown did not run under the video";
    EXPECT_FALSE(lost());
    EXPECT_EQ(sharedVariables().maxSaveAd, c.continues ? 1 : 0);
    EXPECT_EQ(prefs().getInt("maxSaveAd", 0), c.continues ? 1 : 0);

    driver.runSeconds(1.1);  // the next tick
    EXPECT_FALSE(shown("CountText"));
    EXPECT_EQ(lost(), !c.continues);
    if (!c.continues) continue;
    EXPECT_TRUE(levelState().gotChance());
    EXPECT_FALSE(levelState().pigeonDead());
    EXPECT_EQ(levelState().currentKnifeCount(), 1) << "the phase's starting knives";
    driver.runSeconds(4);
    EXPECT_FALSE(lost()) << "the stage goes on";
    EXPECT_FALSE(controller()->knifeHitCheck);
    throwTheKnife(false);  // throwing works again
  }
}

}  // namespace
}  // namespace sky
