// The profile object's load step and the object kept across scene loads.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/testing/temp_dir.h"
#include "profile/shared_variables.h"
#include "profile/singleton_object.h"

namespace sky {
namespace {

class ProfileBehavioursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    setPrefs(Prefs::inMemory());
    setPersistentDataPath(dir.path());
    setClock(std::make_unique<FixedClock>(ticksFromCivil(2026, 12, 22, 12), 0));
  }
  void TearDown() override {}
  sky::testing::TempDir dir;
  Engine engine;
  HeadlessDriver driver{engine};
};

TEST_F(ProfileBehavioursTest, FirstLaunchLoadsTheDefaultsAndStoresTheResetMoment) {
  engine.loadSceneFromJson(
      "P", R"({"objects": [{"name": "Profile", "components": [{"type": "SharedVariables"}]}]})");
  EXPECT_EQ(sharedVariables().coinScore, 0);
  EXPECT_EQ(sharedVariables().bestStage, 1);
  EXPECT_EQ(sharedVariables().soundEnable, 1);
  EXPECT_EQ(sharedVariables().vibrateEnable, 1);
  EXPECT_EQ(sharedVariables().weaponSelected, 0);
  EXPECT_TRUE(prefs().hasKey("oldDateTime"));
  EXPECT_FALSE(
      prefs().hasKey("coinScore"));  // the load step reads; it never writes the fields back
}

TEST_F(ProfileBehavioursTest, ALoadStepReadsWhatWasStoredAndTheDailyResetZeroesTheCounters) {
  prefs().setInt("coinScore", 1234);
  prefs().setInt("maxRewardedAd", 6);
  prefs().setInt("maxSaveAd", 3);
  prefs().setString("oldDateTime", "637008192000000000");  // years ago: a reset is due
  engine.loadSceneFromJson(
      "P", R"({"objects": [{"name": "Profile", "components": [{"type": "SharedVariables"}]}]})");
  EXPECT_EQ(sharedVariables().coinScore, 1234);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 0);
  EXPECT_EQ(sharedVariables().maxSaveAd, 0);
}

TEST_F(ProfileBehavioursTest, SaveAndLoadGoThroughTheProfileFile) {
  sharedVariables().playerItems[4] = true;
  sharedVariables().Save();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "playerInfo.dat"));
  useProfile();
  sharedVariables().Load();
  EXPECT_TRUE(sharedVariables().playerItems[4]);
  EXPECT_FALSE(sharedVariables().playerItems[5]);
}

TEST_F(ProfileBehavioursTest, TheFirstSingletonIsKeptAndLaterCopiesDestroyThemselves) {
  const char* scene =
      R"({"objects": [{"name": "Keeper", "components": [{"type": "SingletonObject"}]}]})";
  engine.loadSceneFromJson("A", scene);
  SingletonObject* first = SingletonObject::Instance();
  ASSERT_NE(first, nullptr);
  engine.loadSceneFromJson("B", scene);  // brings a second copy
  // The second copy removes itself while the engine runs, so the count has to wait for this step.
  driver.run(1);
  int keepers = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (auto& o : engine.objects()) keepers += o->name == "Keeper";
  EXPECT_EQ(keepers, 1);
  EXPECT_EQ(SingletonObject::Instance(), first);
}

}  // namespace
}  // namespace sky
