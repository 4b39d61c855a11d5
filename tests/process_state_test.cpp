// The per-test reset: every piece of process-wide state a test can dirty comes back to its
// process-start value, and the folders come back to what they were before the test.
#include "process_state.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "level_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/components/audio.h"
#include "platform/core/random.h"
#include "platform/data/assets.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_standin.h"
#include "platform/services/social_sdk.h"
#include "platform/testing/temp_dir.h"
#include "platform/text/translations.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"
#include "targets/target.h"

namespace sky {
namespace {

// An ad service that is not the default stand-in.
class OtherAds : public AdsService {
 public:
  void initialize(const std::string&, bool) override {}
  void addListener(Behaviour&, AdsListener&) override {}
  bool isReady(const std::string&) const override { return false; }
  void show(const std::string&) override {}
  bool showing() const override { return false; }
};

// Takes eight numbers from the shared generator and so advances it. Two results can be compared
// only if the same seed was set right before each call.
std::vector<int> draws() {
  std::vector<int> out;
  for (int i = 0; i < 8; ++i) out.push_back(randomRange(0, 1000000));
  return out;
}

TEST(ProcessStateTest, ResetBringsEveryEngineServiceBack) {
  seedRandom(kProcessStartSeed);
  const auto fresh = draws();

  const std::int64_t fixedTicks = ticksFromCivil(2001, 2, 3, 4);
  setClock(std::make_unique<FixedClock>(fixedTicks, 0));
  setAudioPaused(true);
  seedRandom(99);
  prefs().setInt("dirty", 1);
  setAds(std::make_unique<OtherAds>());
  setLanguage("de");
  socialSdk().init(nullptr);

  testing::resetProcessState();

  EXPECT_EQ(draws(), fresh);
  EXPECT_NE(clock().nowUtcTicks(), fixedTicks);
  EXPECT_FALSE(audioPaused());
  EXPECT_EQ(prefs().getInt("dirty", 0), 0);
  EXPECT_NE(dynamic_cast<StandInAds*>(&ads()), nullptr) << "the default stand-in is back";
  EXPECT_EQ(language(), "en");
  EXPECT_FALSE(socialSdk().isInitialized());
}

// The game's own state is the session's: a new one (runApp again in the same process) starts
// from a fresh profile and level state, whatever the last one left.
TEST(ProcessStateTest, ANewSessionStartsFromAFreshProfileAndLevel) {
  useLevel({.stageNumber = 7, .correctHits = 3, .batCount = 5, .batInstantDeath = 2});
  sharedVariables().coinScore = 900;
  sharedVariables().playerItems[4] = true;
  sharedVariables().reportedKeys.insert("coinScore");

  resetGameState();

  EXPECT_EQ(levelState().stageNumber(), 1);
  EXPECT_EQ(levelState().correctHits(), 0);
  EXPECT_EQ(levelState().batCount(), 0);
  EXPECT_EQ(levelState().batInstantDeath(), 0);
  EXPECT_EQ(sharedVariables().coinScore, 0);
  EXPECT_TRUE(sharedVariables().playerItems[0]);
  EXPECT_FALSE(sharedVariables().playerItems[4]);
  EXPECT_TRUE(sharedVariables().reportedKeys.empty());
}

TEST(ProcessStateTest, TheGuardPutsTheFoldersBackAfterATest) {
  const auto assets = assetDir();
  const auto data = persistentDataPath();
  // The hooks demand a TestInfo but ignore it; the running test's own is at hand.
  const ::testing::TestInfo& self = *::testing::UnitTest::GetInstance()->current_test_info();
  // A separate guard, called by hand. The one installed by main has its own saved folders and is
  // not disturbed.
  testing::ProcessStateGuard guard;
  guard.OnTestStart(self);
  {
    // The inner scope ends before OnTestEnd, so the folders are restored while both settings still
    // name a directory whose TempDir has already been destroyed.
    testing::TempDir gone;
    setAssetDir(gone.path());
    setPersistentDataPath(gone.path());
  }
  guard.OnTestEnd(self);
  EXPECT_EQ(assetDir(), assets);
  EXPECT_EQ(persistentDataPath(), data);
}

}  // namespace
}  // namespace sky
