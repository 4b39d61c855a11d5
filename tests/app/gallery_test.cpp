// The gallery, the test bed of the presentation layer: built from the real data, drawn offscreen.
#include <gtest/gtest.h>

#include <set>

#include "app/app.h"
#include "app/gallery_controller.h"
#include "content/art/sprites.h"
#include "level_fixture.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/effects_system.h"
#include "platform/core/components/render.h"
#include "platform/core/headless.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_system.h"

namespace sky {
namespace {

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    registerGame();
    engine.addSystem(std::make_unique<UISystem>());
    engine.addSystem(std::make_unique<AnimationSystem>());
    engine.addSystem(std::make_unique<EffectsSystem>());
    engine.setScreenSize(540, 960);
    engine.loadScene("Gallery");
    driver.run(30);
  }
  Engine engine;
  HeadlessDriver driver{engine};
};

TEST_F(GalleryTest, ShowsEverySpriteOfTheCatalogue) {
  std::set<std::string> shown;
  for (auto& o : engine.objects())
    if (auto* sr = o->get<SpriteRenderer>(); sr && o->name.rfind("sprite ", 0) == 0)
      shown.insert(sr->sprite.name);
  EXPECT_EQ(shown.size(), art::spriteCatalog().size());
}

TEST_F(GalleryTest, ButtonsFireTheTriggersOnTheDemoAnimators) {
  auto* gallery = engine.findObjectOfType<GalleryController>();
  ASSERT_NE(gallery, nullptr);
  // The "mad" button sits on the second row, fourth column of the bottom bar (see Gallery.json).
  GameObject* mad = nullptr;
  for (auto& o : engine.objects())
    if (o->name == "Button mad") mad = o.get();
  ASSERT_NE(mad, nullptr);
  Vec3 at = mad->position();  // laid out in screen pixels
  driver.tap({at.x, at.y});
  driver.run(2);
  EXPECT_EQ(gallery->batAnimator->triggerCount("mad"), 1);
  gallery->TriggerLost();
  EXPECT_EQ(gallery->demoAnimator->triggerCount("Lost"), 1);
}

TEST_F(GalleryTest, DrawsOffscreenInPortraitAndLetterboxesLandscape) {
  auto portrait = renderToPixels(engine, 540, 960);
  ASSERT_EQ(portrait.size(), 540u * 960u);
  std::set<std::uint32_t> colours(portrait.begin(), portrait.end());
  EXPECT_GT(colours.size(), 500u);  // a picture, not a blank

  auto landscape = renderToPixels(engine, 960, 540);
  ASSERT_EQ(landscape.size(), 960u * 540u);
  auto at = [&](int x, int y) { return landscape[static_cast<std::size_t>(y) * 960 + x]; };
  // The 9:16 game area is 304 pixels wide in the middle; the bars beside it are black.
  EXPECT_EQ(at(20, 270) & 0xFFFFFF00u, 0u);
  EXPECT_EQ(at(940, 270) & 0xFFFFFF00u, 0u);
  EXPECT_NE(at(480, 270) & 0xFFFFFF00u, 0u);
}

}  // namespace
}  // namespace sky
