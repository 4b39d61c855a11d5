// The weapon list built from the catalogue and the panel template, and what a bad catalogue does
// to the menu's load.
#include "menu/weapon_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "menu/menu_test_fixture.h"
#include "platform/data/scene_builder.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace {

// The spacing of 700 differs from the default of 1080, so the test shows that the scene's value is
// the one used.
const char* kListScene = R"({"objects": [
  {"id": "Menu", "name": "Menu", "components": [{"type": "MainScript"}]},
  {"id": "Canvas", "components": [{"type": "Canvas"}, {"type": "UIRect"}], "children": [
    {"id": "Content", "name": "Content", "components": [{"type": "UIRect"},
      {"type": "WeaponList", "panel": "WeaponPanel", "spacing": 700,
       "onClick": [{"target": "Menu", "op": "ItemButton"}]}]}]}]})";

using WeaponListTest = testing::MenuTestBase;

TEST_F(WeaponListTest, EachWeaponGetsAPanelWithItsPictureNameAndPriceSideBySide) {
  engine.loadSceneFromJson("List", kListScene);
  driver.run(1);
  const auto weapons = weaponCatalogue();
  GameObject& content = obj("Content");
  ASSERT_EQ(content.childCount(), weapons.size());
  const float firstX = content.child(0)->get<UIRect>()->offset.x;
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    SCOPED_TRACE("panel " + std::to_string(i));
    GameObject& p = *content.child(i);
    EXPECT_EQ(p.name, "Weapon" + std::to_string(i));
    EXPECT_FLOAT_EQ(p.get<UIRect>()->offset.x, firstX + 700.0f * static_cast<float>(i));
    ASSERT_NE(p.get<UIButton>(), nullptr);
    ASSERT_EQ(p.get<UIButton>()->onClick.size(), 1u);
    EXPECT_EQ(p.get<UIButton>()->onClick[0].op, "ItemButton");
    EXPECT_EQ(p.get<UIButton>()->onClick[0].target.get(), &obj("Menu"));
    ASSERT_EQ(p.child(0), p.findChild("Locked")) << "child 0 is the not-owned mark";
    EXPECT_EQ(p.findChild("Locked/PriceTag")->get<UIText>()->text,
              std::to_string(weapons[i].price));
    EXPECT_EQ(p.findChild("Art")->get<UIImage>()->sprite.name, weapons[i].sprite);
    EXPECT_EQ(p.findChild("Name")->get<UIText>()->text, weapons[i].displayName);
  }
  // The blade's width as a bar, from the catalogue: the widest blade fills it, the others in
  // proportion (the Axe's is wider than the Blue Sword's, dearer as that is).
  float widest = 0;
  for (const Weapon& w : weapons) widest = std::max(widest, w.bladeWidth);
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    SCOPED_TRACE("blade of panel " + std::to_string(i));
    GameObject* gauge = content.child(i)->findChild("BladeWidth");
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->activeSelf());
    EXPECT_EQ(gauge->findChild("Caption")->get<UIText>()->text, "Blade width");
    const float full = gauge->findChild("Bar")->get<UIRect>()->size.x;
    const float fill = gauge->findChild("Bar/Fill")->get<UIRect>()->size.x;
    EXPECT_NEAR(fill, full * weapons[i].bladeWidth / widest, 1e-3);
  }
  auto fillOf = [&](std::size_t i) {
    return content.child(i)->findChild("BladeWidth/Bar/Fill")->get<UIRect>()->size.x;
  };
  EXPECT_GT(fillOf(2), fillOf(9)) << weapons[2].displayName << " against "
                                  << weapons[9].displayName;
  EXPECT_LT(fillOf(0), fillOf(2));
  // The menu charges what the panels show.
  const MainScript& menu = *obj("Menu").get<MainScript>();
  for (std::size_t i = 0; i < weapons.size(); ++i) EXPECT_EQ(menu.prices[i], weapons[i].price);
}

TEST_F(WeaponListTest, ABadCatalogueFailsTheLoadNamingTheFileAndField) {
  testing::TempDir assets;
  // Kept both as the source of the copies and to restore the global asset folder at the end.
  const std::filesystem::path real = assetDir();
  for (const char* d : {"catalogues", "templates"}) std::filesystem::create_directories(assets / d);
  // The template is copied unchanged, so the edited price is the only thing wrong in this folder.
  std::filesystem::copy_file(real / "templates" / "WeaponPanel.json",
                             assets / "templates" / "WeaponPanel.json");
  Json doc = SceneBuilder::readJsonFile(real / "catalogues" / "weapons.json");
  // Text where a number belongs, in the fifth entry; the error must therefore name index 4.
  doc["weapons"][4]["price"] = "a lot";
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // load reads it.
  std::ofstream(assets / "catalogues" / "weapons.json") << doc.dump();
  setAssetDir(assets.path());
  try {
    engine.loadSceneFromJson("List", kListScene);
    ADD_FAILURE() << "the menu loaded with a bad catalogue";
  } catch (const LoadError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("weapons.json: weapons[4].price"), std::string::npos) << msg;
  }
  // Reached whether the load threw LoadError or returned, as neither ADD_FAILURE nor EXPECT_NE
  // leaves the function. Later tests in the process need the real folder.
  setAssetDir(real);
}

}  // namespace
}  // namespace sky
