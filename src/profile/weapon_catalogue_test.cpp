// The weapon catalogue file: what the shipped one holds, and the errors a bad one gives.
#include "profile/weapon_catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/data/scene_builder.h"

namespace sky {
namespace {

// Reads the file without the parser, so a case can spoil the document before it is checked.
Json shippedCatalogue() {
  return SceneBuilder::readJsonFile(assetDir() / "catalogues" / "weapons.json");
}

// The shipped ten stay as they are; rows added after them are new weapons.
TEST(WeaponCatalogueTest, TheShippedCatalogueHasTenDistinctWeaponsAndTheFirstIsFree) {
  const auto weapons = weaponCatalogue();
  ASSERT_GE(weapons.size(), kShippedWeaponCount);
  EXPECT_EQ(weaponCount(), weapons.size());
  EXPECT_EQ(weapons[0].price, 0);
  EXPECT_EQ(weapons[0].templateName, "1)knife Variant");
  EXPECT_EQ(weapons[9].price, 15000);
  std::set<std::string> templates, sprites, names;
  for (const Weapon& w : weapons) {
    templates.insert(w.templateName);
    sprites.insert(w.sprite);
    names.insert(w.displayName);
    EXPECT_TRUE(std::filesystem::exists(assetDir() / "templates" / (w.templateName + ".json")))
        << w.templateName;
  }
  EXPECT_EQ(templates.size(), weapons.size());
  EXPECT_EQ(sprites.size(), weapons.size());
  EXPECT_EQ(names.size(), weapons.size());
}

TEST(WeaponCatalogueTest, ABadFileNamesTheFieldAtFault) {
  struct Case {
    const char* what;
    std::function<void(Json&)> spoil;
    const char* expected;
  };
  const Case cases[] = {
      {"no list", [](Json& d) { d.erase("weapons"); }, "weapons: expected an array"},
      {"no weapons", [](Json& d) { d["weapons"] = Json::array(); },
       "expected 1 to 100 weapons, found 0"},
      {"too many weapons",
       [](Json& d) {
         while (d["weapons"].size() <= kMostWeapons) d["weapons"].push_back(d["weapons"][1]);
       },
       "expected 1 to 100 weapons, found 101"},
      {"price as text", [](Json& d) { d["weapons"][3]["price"] = "3500"; }, "weapons[3].price"},
      {"negative price", [](Json& d) { d["weapons"][2]["price"] = -1; }, "weapons[2].price"},
      {"no template", [](Json& d) { d["weapons"][5].erase("template"); }, "weapons[5].template"},
      {"unsafe template", [](Json& d) { d["weapons"][1]["template"] = "../scenes/FirstScene"; },
       "weapons[1].template: '../scenes/FirstScene' is not a valid name"},
      {"unknown sprite", [](Json& d) { d["weapons"][7]["sprite"] = "no_such_art"; },
       "weapons[7].sprite: no sprite 'no_such_art'"},
      {"empty name", [](Json& d) { d["weapons"][0]["name"] = ""; }, "weapons[0].name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json doc = shippedCatalogue();
    c.spoil(doc);
    try {
      parseWeaponCatalogue(doc, "weapons.json");
      ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("weapons.json: "), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
  }
}

// A weapon is added by a row: one row more is one weapon more.
TEST(WeaponCatalogueTest, AnEleventhRowIsAnEleventhWeapon) {
  Json doc = shippedCatalogue();
  const std::size_t before = doc["weapons"].size();
  Json extra = doc["weapons"][9];
  extra["name"] = "Eleventh";
  doc["weapons"].push_back(extra);
  const auto weapons = parseWeaponCatalogue(doc, "weapons.json");
  ASSERT_EQ(weapons.size(), before + 1);
  EXPECT_EQ(weapons.back().displayName, "Eleventh");
}

}  // namespace
}  // namespace sky
