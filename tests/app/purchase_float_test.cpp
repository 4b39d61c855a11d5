// The real menu's purchase float: the price taken ("-2500") is shown clear of the logo and of the
// coin counter, on the screen, and the font it is drawn with has its minus sign.
#include "game_fixture.h"
#include "menu/main_script.h"
#include "platform/data/prefs.h"
#include "platform/render/text_cache.h"
#include "platform/render/ttf_library.h"
#include "profile/pref_keys.h"

namespace sky {
namespace {

bool overlap(const UIRect& a, const UIRect& b) {
  return a.screenX < b.screenX + b.screenW && b.screenX < a.screenX + a.screenW &&
         a.screenY < b.screenY + b.screenH && b.screenY < a.screenY + a.screenH;
}

class PurchaseFloat : public testing::GameFixture {};

TEST_F(PurchaseFloat, ThePriceTakenShowsClearOfTheLogoWithItsMinus) {
  useAds(AdsMode::NeverReady);
  prefs().setInt(pref_keys::kCoinScore, 3000);
  launch("FirstScene");
  driver.runSeconds(1);
  MainScript& m = *engine.findObjectOfType<MainScript>();
  m.weaponsScroll->goToPanel(1);
  driver.runSeconds(1);
  tapOn("Weapon1");
  driver.runSeconds(0.4);
  tapOn("BuyButton");
  ASSERT_TRUE(runUntil([&] { return shown("PriceChange"); }, 0.5));
  EXPECT_EQ(text("PriceChange"), "-2500");
  const UIRect& price = *named("PriceChange")->get<UIRect>();
  for (const char* other : {"Title", "CoinsGroup", "SettingsButton"}) {
    SCOPED_TRACE(other);
    ASSERT_TRUE(shown(other));
    EXPECT_FALSE(overlap(price, *named(other)->get<UIRect>()));
  }
  EXPECT_GE(price.screenX, 0);
  EXPECT_LE(price.screenX + price.screenW, static_cast<float>(engine.screenWidth()));
  EXPECT_LE(price.screenY + price.screenH, static_cast<float>(engine.screenHeight()));

  std::string error;
  const TtfLibrary* ttf = ttfLibrary(&error);
  if (!ttf || ttf->Init() != 0) GTEST_SKIP() << "no SDL2_ttf: " << error;
  const std::string file = findFontFile("", named("PriceChange")->get<UIText>()->bold);
  if (file.empty()) GTEST_SKIP() << "no font on this machine";
  TTF_Font* font = ttf->OpenFont(file.c_str(), 40);
  ASSERT_NE(font, nullptr) << file;
  EXPECT_NE(ttf->GlyphIsProvided32(font, '-'), 0) << file << " has no minus sign";
  ttf->CloseFont(font);
  ttf->Quit();
}

}  // namespace
}  // namespace sky
