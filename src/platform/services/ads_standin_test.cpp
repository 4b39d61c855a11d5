// The stand-in rewarded-video service: readiness, the ways a video ends, and which listeners hear.
#include "platform/services/ads_standin.h"

#include <gtest/gtest.h>

#include "platform/core/components/ui.h"
#include "platform/core/headless.h"
#include "platform/data/registry.h"

namespace sky {
namespace {

// Counts the callbacks it receives. It is behaviour and listener in one, so it registers with
// itself as owner.
class Listener : public Behaviour, public AdsListener {
 public:
  std::vector<std::pair<std::string, ShowResult>> finished;
  int started = 0, ready = 0, errors = 0;
  void OnAdsReady(const std::string&) override { ++ready; }
  void OnAdsDidError(const std::string&) override { ++errors; }
  void OnAdsDidStart(const std::string&) override { ++started; }
  void OnAdsDidFinish(const std::string& p, ShowResult r) override { finished.emplace_back(p, r); }
  static void describe(Schema<Listener>&) {}
};

class AdsStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::instance().add<Listener>("AdsTestListener");
    // Without the ticker neither the ready delay nor the video would advance.
    engine.addSystem(std::make_unique<AdsTicker>());
  }
  // The returned reference is good until the next setAds, which destroys the service.
  StandInAds& install(AdsMode mode) {
    AdsSettings s;
    s.mode = mode;
    s.placements = {"ExtraCoins", "rewardedVideo"};
    auto owned = std::make_unique<StandInAds>(s);
    StandInAds& ref = *owned;
    setAds(std::move(owned));
    return ref;
  }
  Listener& listener() {
    auto& l = engine.createObject("listener").add<Listener>();
    // Registers with the service installed at this moment, so install must come first; a new
    // service starts without listeners.
    ads().addListener(l, l);
    return l;
  }
  // The service outlives a test, so a fresh one replaces it, dropping listener pointers while the
  // engine still exists.
  void TearDown() override { setAds(std::make_unique<StandInAds>()); }
  Engine engine;
  HeadlessDriver driver{engine};
};

TEST_F(AdsStandInTest, ReadyAMomentAfterInitialisationAndNotWhileShowing) {
  StandInAds& s = install(AdsMode::AlwaysReady);
  Listener& l = listener();
  EXPECT_FALSE(s.isReady("rewardedVideo"));  // not initialised
  s.initialize("1234567", true);
  EXPECT_EQ(s.gameId(), "1234567");
  EXPECT_FALSE(s.isReady("rewardedVideo"));
  // Exactly the default ready delay, so this also leans on the tolerance in isReady.
  driver.runSeconds(0.5);
  EXPECT_TRUE(s.isReady("rewardedVideo"));
  EXPECT_EQ(l.ready, 2);  // both placements announced, once
  s.show("rewardedVideo");
  EXPECT_EQ(l.started, 1);
  EXPECT_TRUE(s.showing());
  // A playing video blocks the other placement too.
  EXPECT_FALSE(s.isReady("ExtraCoins"));
}

TEST_F(AdsStandInTest, EachModeEndsTheVideoItsWay) {
  struct Case {
    AdsMode mode;
    double endsAfter;
    ShowResult result;
  };
  const Case cases[] = {{AdsMode::AlwaysReady, 3.0, ShowResult::Finished},
                        {AdsMode::Failing, 0.5, ShowResult::Failed},
                        {AdsMode::Skipping, 1.0, ShowResult::Skipped}};
  for (const Case& c : cases) {
    StandInAds& s = install(c.mode);
    Listener& l = listener();
    s.initialize("id", false);
    driver.runSeconds(0.5);
    s.show("ExtraCoins");
    // Brackets the end by 0.05 seconds on both sides: for the 3 second video there is no result at
    // 2.95 and one at 3.05.
    driver.runSeconds(c.endsAfter - 0.05);
    EXPECT_TRUE(l.finished.empty());
    driver.runSeconds(0.1);
    ASSERT_EQ(l.finished.size(), 1u);
    EXPECT_EQ(l.finished[0].first, "ExtraCoins");
    EXPECT_EQ(l.finished[0].second, c.result);
    EXPECT_FALSE(s.showing());
    // Removes this round's listener and runs a frame, so the next mode starts without it.
    destroy(l.gameObject());
    driver.run(1);
  }
}

TEST_F(AdsStandInTest, NeverReadyShowsNothing) {
  StandInAds& s = install(AdsMode::NeverReady);
  Listener& l = listener();
  s.initialize("id", false);
  driver.runSeconds(2);
  EXPECT_FALSE(s.isReady("rewardedVideo"));
  s.show("rewardedVideo");
  // Longer than the 3 second video, so one started by mistake would have reported by now.
  driver.runSeconds(5);
  EXPECT_FALSE(s.showing());
  EXPECT_TRUE(l.finished.empty());
}

TEST_F(AdsStandInTest, TheCloseControlGivesSkippedAndTheOverlayGoes) {
  StandInAds& s = install(AdsMode::AlwaysReady);
  Listener& l = listener();
  s.initialize("id", false);
  driver.runSeconds(0.5);
  s.show("rewardedVideo");
  // The test makes no canvas itself, so one that is found belongs to the overlay.
  ASSERT_NE(engine.findObjectOfType<Canvas>(), nullptr);  // the overlay
  driver.runSeconds(1);
  s.close();
  // close reports before it returns, so no frame is needed here; the overlay's objects are checked
  // after one more frame.
  ASSERT_EQ(l.finished.size(), 1u);
  EXPECT_EQ(l.finished[0].second, ShowResult::Skipped);
  driver.run(1);
  EXPECT_EQ(engine.findObjectOfType<Canvas>(), nullptr);
}

TEST_F(AdsStandInTest, ListenersOfObjectsAlreadyGoneHearNothing) {
  StandInAds& s = install(AdsMode::AlwaysReady);
  Listener& gone = listener();
  Listener& live = listener();
  s.initialize("id", false);
  // Destroyed after registering but before readiness is announced, so the service still holds its
  // entry. The reference must not be used from here on.
  destroy(gone.gameObject());
  driver.runSeconds(0.5);
  EXPECT_EQ(live.ready, 2);
  s.show("rewardedVideo");
  driver.runSeconds(3.1);
  EXPECT_EQ(live.finished.size(), 1u);
  // Dead entries are removed when notify runs, so the count has dropped from 2 to 1.
  EXPECT_EQ(s.listenerCount(), 1u);
}

}  // namespace
}  // namespace sky
