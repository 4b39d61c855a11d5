// A weapon added as data only: in a scratch copy of the game's data, an eleventh catalogue row and
// its knife template (with a picture the game already paints) make an eleventh panel in the real
// menu, the shop sells it, the profile file keeps eleven flags, and a stage throws its knife.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game_fixture.h"
#include "knife/knife.h"
#include "menu/main_script.h"
#include "platform/data/assets.h"
#include "profile/player_data.h"
#include "profile/shared_variables.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

class AddedWeaponTest : public testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    const fs::path scratch = dir / "assets";
    fs::copy(SKY_ASSET_DIR, scratch, fs::copy_options::recursive);
    const fs::path catalogue = scratch / "catalogues" / "weapons.json";
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(catalogue));
    added = static_cast<int>(doc["weapons"].size());
    doc["weapons"].push_back({{"template", "11)Test Variant"},
                              {"price", 700},
                              {"sprite", "weapon_axe"},
                              {"name", "Test"}});
    std::ofstream(catalogue) << doc.dump(1);
    nlohmann::json knife =
        nlohmann::json::parse(std::ifstream(scratch / "templates" / "10)BlueSword Variant.json"));
    knife["name"] = "11)Test Variant";
    knife["components"][0]["sprite"] = "ui_lock";  // a look of its own, from the painted art
    std::ofstream(scratch / "templates" / "11)Test Variant.json") << knife.dump(1);
    setAssetDir(scratch);
    freshProfile("added");
    prefs().setInt("coinScore", 1000);
  }
  int added = 0;  ///< index of the weapon this test adds
};

TEST_F(AddedWeaponTest, AnEleventhRowIsShownSoldStoredAndThrown) {
  launch("FirstScene");
  driver.runSeconds(1);
  MainScript* menu = engine.findObjectOfType<MainScript>();
  ASSERT_NE(menu, nullptr);
  const auto count = static_cast<std::size_t>(added) + 1;
  ASSERT_EQ(menu->weaponCount(), added + 1);
  EXPECT_EQ(menu->weaponsScroll->panelCount(), added + 1);
  ASSERT_EQ(sharedVariables().playerItems.size(), count);

  menu->weaponsScroll->goToPanel(added);
  driver.runSeconds(1.5);
  tapOn("Weapon" + std::to_string(added));
  driver.runSeconds(1);
  ASSERT_TRUE(shown("BuyPanel"));
  EXPECT_EQ(text("BuyPrice"), "700");
  tapOn("BuyButton");
  driver.runSeconds(0.5);
  EXPECT_TRUE(sharedVariables().playerItems[static_cast<std::size_t>(added)]);
  EXPECT_EQ(sharedVariables().coinScore, 300);

  // The profile file holds one flag per weapon in its usual record.
  std::ifstream in(dir / "playerInfo.dat", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const DecodeResult stored = decodePlayerData(bytes);
  ASSERT_TRUE(stored.items) << stored.error;
  ASSERT_EQ(stored.items->size(), count);
  EXPECT_TRUE(stored.items->back());

  // Chosen (stored as the play button stores it), it is the knife a stage throws.
  sharedVariables().weaponSelected = added;
  prefs().setInt("weaponSelected", added);
  launch("Stage1");
  ASSERT_NE(controller(), nullptr);
  ASSERT_TRUE(controller()->knife);
  EXPECT_EQ(controller()->knife->name, "11)Test Variant");
}

}  // namespace
}  // namespace sky
