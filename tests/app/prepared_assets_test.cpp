// The whole game from the menu through won stages, drawn at every frame and heard through the
// mixer: every sprite a frame shows and every clip it plays was made when its scene was loaded,
// none on first sight or first play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "app/app.h"
#include "app/autoplay.h"
#include "level_fixture.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/core/random.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/data/scene_assets.h"
#include "platform/paint/sprite_source.h"
#include "platform/render/renderer.h"
#include "platform/testing/temp_dir.h"
#include "stage/game_manager.h"

namespace sky {
namespace {

TEST(PreparedAssetsTest, NoFrameOfTheMenuOrAStageMakesArtOrSound) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  sky::testing::TempDir dir;
  setPersistentDataPath(dir.path());
  setPrefs(Prefs::open(dir.path() / "prefs.sqlite3"));
  useProfile();
  useLevel();
  seedRandom(2);
  {
    auto audio = MixerAudio::open();
    ASSERT_TRUE(audio) << "no dummy sound device";
    setAudioBackend(audio.get());
    Engine engine;
    installSystems(engine);
    engine.setScreenSize(90, 160);
    // Small: the frames are drawn in software, every one of them.
    OffscreenRenderer out(90, 160);
    ASSERT_TRUE(out.ok());
    engine.loadScene("FirstScene");
    HeadlessDriver driver(engine);
    Autoplayer player(engine);
    player.keepPlaying = true;
    driver.beforeFrame = [&](HeadlessDriver& d) { player.beforeFrame(d); };
    std::uint64_t loads = engine.sceneLoadCount();
    while (levelState().stageNumber() < 4 && engine.frameCount() < 60 * 240) {
      driver.run(1);
      out.render(engine);
      ASSERT_TRUE(out.renderer()->lateSprites().empty())
          << "frame " << engine.frameCount() << " of " << engine.activeSceneName()
          << " drew a sprite its scene's load did not make: " << out.renderer()->lateSprites()[0];
      ASSERT_TRUE(audio->lateClips().empty())
          << "frame " << engine.frameCount() << " of " << engine.activeSceneName()
          << " played a clip its scene's load did not make: " << audio->lateClips()[0];
    }
    EXPECT_EQ(levelState().stageNumber(), 4) << "the session did not win three stages";
    // The menu, then Stage1 and Stage2.
    EXPECT_GE(engine.sceneLoadCount() - loads, 2u);
    EXPECT_GT(out.renderer()->preparedSpriteCount(), 20u);
    EXPECT_GE(audio->cachedClipCount(), 8u);
  }
  setPrefs(nullptr);
}

// A stage hints the next stage's background set; it is drawn while this stage plays, once, and
// it is what the next stage shows.
TEST(PreparedAssetsTest, TheNextStagesBackgroundIsDrawnAheadOnce) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  sky::testing::TempDir dir;
  setPersistentDataPath(dir.path());
  setPrefs(Prefs::open(dir.path() / "prefs.sqlite3"));
  useProfile();
  useLevel();
  seedRandom(2);
  {
    struct Counts {
      std::mutex m;
      std::map<std::string, int> drawn;
    };
    auto counts = std::make_shared<Counts>();
    RenderSettings rs;
    rs.sprites = art::spriteSource();
    rs.sprites.draw = [counts, base = rs.sprites.draw](std::string_view n) {
      {
        std::lock_guard lock(counts->m);
        ++counts->drawn[std::string(n)];
      }
      return base(n);
    };
    Engine engine;
    installSystems(engine);
    engine.setScreenSize(90, 160);
    OffscreenRenderer out(90, 160, rs);
    ASSERT_TRUE(out.ok());
    setLevelField(&LevelFields::stageNumber, 5);
    engine.loadScene("Stage5");
    HeadlessDriver driver(engine);
    Autoplayer player(engine);
    player.keepPlaying = true;
    driver.beforeFrame = [&](HeadlessDriver& d) { player.beforeFrame(d); };
    const std::vector<std::string> hinted = engine.expectedSprites();
    ASSERT_FALSE(hinted.empty()) << "Stage5 did not name the next set's background";
    // Stage5's own rage pictures are drawn ahead with the next set's; they show a few frames in.
    std::vector<std::string> shown;
    while (engine.activeSceneName() != "Stage6" && engine.frameCount() < 60 * 240) {
      driver.run(1);
      out.render(engine);
      if (engine.frameCount() == 60) shown = assetsInUse(engine).sprites;
    }
    ASSERT_EQ(engine.activeSceneName(), "Stage6") << "the autoplayer did not win Stage5";
    driver.run(3);
    out.render(engine);
    for (std::string& n : assetsInUse(engine).sprites) shown.push_back(std::move(n));
    std::lock_guard lock(counts->m);
    for (const std::string& name : hinted) {
      SCOPED_TRACE(name);
      EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end());
      EXPECT_EQ(counts->drawn[name], 1);
    }
    EXPECT_TRUE(out.renderer()->lateSprites().empty());
  }
  setPrefs(nullptr);
}

}  // namespace
}  // namespace sky
