// A long session keeps no state past what it needs: through the menu and stage after stage with
// no ad ever watched, the autoplayer remembers no more than the scene holds and the ad stand-in
// holds no listeners of scenes already left.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "app/autoplay.h"
#include "level/level_state.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/services/ads_standin.h"
#include "platform/testing/temp_dir.h"
#include "stage/game_manager.h"
#include "targets/target.h"

namespace sky {
namespace {

std::size_t livingFlyers(const Engine& engine) {
  std::size_t n = 0;
  for (const auto& o : engine.objects())
    if (o->get<Target>() && o->activeInHierarchy() && !o->destroying()) ++n;
  return n;
}

TEST(LongSessionTest, NeitherTheAutoplayerNorTheAdStandInGrowsFromStageToStage) {
  sky::testing::TempDir dir;
  setPersistentDataPath(dir.path());
  setPrefs(Prefs::open(dir.path() / "prefs.sqlite3"));
  seedRandom(2);
  {
    auto owned = std::make_unique<StandInAds>();
    StandInAds& ads = *owned;
    setAds(std::move(owned));
    Engine engine;
    installSystems(engine);
    engine.setScreenSize(90, 160);
    resetGameState();
    engine.loadScene("FirstScene");
    HeadlessDriver driver(engine);
    Autoplayer player(engine);
    player.keepPlaying = true;
    driver.beforeFrame = [&](HeadlessDriver& d) { player.beforeFrame(d); };
    std::size_t mostListeners = 0, firstStageListeners = 0;
    while (levelState().stageNumber() < 6 && engine.frameCount() < 60 * 400) {
      driver.run(1);
      // Buttons of the scene (four kinds), and per living target one sighting and one claim.
      ASSERT_LE(player.remembered(), 2 * livingFlyers(engine) + 4)
          << "frame " << engine.frameCount() << " of " << engine.activeSceneName();
      if (levelState().stageNumber() <= 2)
        firstStageListeners = std::max(firstStageListeners, ads.listenerCount());
      mostListeners = std::max(mostListeners, ads.listenerCount());
    }
    EXPECT_EQ(levelState().stageNumber(), 6) << "the session did not win five stages";
    EXPECT_GT(firstStageListeners, 0u);
    EXPECT_EQ(mostListeners, firstStageListeners)
        << "the ad stand-in kept listeners of scenes already left";
  }
  setAds(std::make_unique<StandInAds>());
  setPrefs(nullptr);
}

}  // namespace
}  // namespace sky
