// Background sets as data: a recipe read with its faults named, a set made from a recipe alone,
// and the shipped sets being the files of their folder.
#include "content/art/background_recipe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/art/painters.h"
#include "content/art/sprites.h"
#include "platform/data/schema.h"

namespace sky::art {
namespace {

// A set none of the shipped ones is: a teal dawn over peaks, a ridge with a forest and a castle
// standing on it, and embers.
const char* const kFixtureSet = R"({
  "sky": {
    "seed": 77, "stops": [[0, "#06303a"], [0.5, "#0e6070"], [0.8, "#40a0a0"], [1, "#f0d080"]],
    "moonLight": "#ffffff", "moonDark": "#c0d0d0", "halo": ["#ffffe0", 0.4], "moon": [120, 260],
    "moonRadius": 40, "crescent": true, "stars": 30, "cloudLit": ["#ffe0c0", 0.7],
    "cloudDark": ["#204050", 0.6], "clouds": 2, "behindMoon": ["aurora"], "inFront": ["moonBats"]
  },
  "ground": {
    "seed": 5,
    "layers": [
      {"painter": "peaks", "base": 0.78, "depth": 0.12, "minH": 100, "maxH": 200, "minStep": 70,
       "maxStep": 120, "spread": 1, "top": "#184850", "bottom": "#0c2830", "lit": "#60b0b0",
       "snow": true},
      {"painter": "mist", "y": 0.8, "thickness": 30, "color": ["#a0e0e0", 0.3]},
      {"painter": "ridge", "base": 0.9, "amp": 60, "freq": 0.01, "peakiness": 0.3, "seed": 1,
       "top": "#081a20", "bottom": "#040c10", "lit": "#103038", "keep": "front"},
      {"painter": "forest", "on": "front", "color": "#081a20", "seed": 2, "minH": 20, "maxH": 40},
      {"painter": "castle", "on": "front", "at": 30, "dy": 6, "scale": 0.8, "color": "#081a20",
       "window": "#ffd070"},
      {"painter": "embers", "seed": 3, "count": 10, "top": 0.7}
    ]
  }
})";

Image paint(const std::function<void(Canvas&)>& painter) {
  Canvas c(540, 960);
  painter(c);
  return c.toImage();
}

TEST(BackgroundRecipe, ASetIsMadeFromItsRecipeAlone) {
  const BackgroundRecipe set = parseBackgroundRecipe(kFixtureSet, "set8.json");
  ASSERT_EQ(set.ground.size(), 6u);
  const Image sky = paint([&](Canvas& c) { paintSkyBack(c, set); });
  const Image mount = paint([&](Canvas& c) { paintMountains(c, set); });
  // The sky is opaque, teal at the top and warm at the horizon; the moon's disc is brighter
  // than the sky beside it.
  for (std::uint32_t p : sky.pixels) ASSERT_EQ(alphaOf(p), 255);
  EXPECT_GT(blueOf(sky.at(270, 5)), redOf(sky.at(270, 5)));
  EXPECT_GT(redOf(sky.at(270, 955)), blueOf(sky.at(270, 955)));
  EXPECT_GT(greenOf(sky.at(105, 260)), greenOf(sky.at(400, 260)));
  // The mountains leave the sky clear and cover the bottom.
  EXPECT_EQ(alphaOf(mount.at(270, 10)), 0);
  EXPECT_EQ(alphaOf(mount.at(270, 955)), 255);
  // A recipe paints the same pictures every time, and they are none of the shipped sets'.
  EXPECT_EQ(paint([&](Canvas& c) { paintSkyBack(c, set); }).pixels, sky.pixels);
  EXPECT_EQ(paint([&](Canvas& c) { paintMountains(c, set); }).pixels, mount.pixels);
  for (std::size_t i = 0; i < backgroundSets().size(); ++i) {
    EXPECT_NE(drawSprite("bg_back_" + std::to_string(i)).pixels, sky.pixels) << i;
    EXPECT_NE(drawSprite("bg_mount_" + std::to_string(i)).pixels, mount.pixels) << i;
  }
}

TEST(BackgroundRecipe, ALayerThatStandsOnARidgeMovesWithIt) {
  // The castle stands on the kept ridge line: a ridge lower down carries it lower.
  auto castleTop = [](double ridgeBase) {
    Json doc = Json::parse(kFixtureSet);
    doc["ground"]["layers"] = Json::array({{{"painter", "ridge"},
                                            {"base", ridgeBase},
                                            {"amp", 1},
                                            {"freq", 0.01},
                                            {"peakiness", 0},
                                            {"top", "#000000"},
                                            {"bottom", "#000000"},
                                            {"lit", "#000000"},
                                            {"keep", "line"}},
                                           {{"painter", "castle"},
                                            {"on", "line"},
                                            {"at", 50},
                                            {"scale", 1},
                                            {"color", "#ffffff"},
                                            {"window", "#ffffff"}}});
    const Image img = paint(
        [&](Canvas& c) { paintMountains(c, parseBackgroundRecipe(doc.dump(), "set8.json")); });
    int y = 0;
    while (y < img.height && alphaOf(img.at(270, y)) < 128) ++y;
    return y;
  };
  EXPECT_GT(castleTop(0.9), castleTop(0.7) + 150);
}

struct Fault {
  const char* name;
  std::function<void(Json&)> spoil;
  const char* message;
};

TEST(BackgroundRecipe, AFaultyRecipeIsRefusedNamingItsFileAndField) {
  const std::vector<Fault> faults = {
      {"not JSON", nullptr, "not JSON"},
      {"no sky", [](Json& d) { d.erase("sky"); }, "field 'sky' is missing"},
      {"unknown top field", [](Json& d) { d["skies"] = 1; }, "unknown field 'skies'"},
      {"three stops", [](Json& d) { d["sky"]["stops"].erase(0); }, "four [position, colour]"},
      {"bad colour", [](Json& d) { d["sky"]["moonDark"] = "c0d0d0"; },
       "field 'moonDark': expected \"#rrggbb\""},
      {"negative stars", [](Json& d) { d["sky"]["stars"] = -1; },
       "field 'stars': expected a whole"},
      {"unknown extra", [](Json& d) { d["sky"]["inFront"] = {"comet"}; }, "no sky extra 'comet'"},
      {"unknown painter", [](Json& d) { d["ground"]["layers"][1]["painter"] = "lake"; },
       "ground layer 1: field 'painter': no painter 'lake'"},
      {"field of another painter", [](Json& d) { d["ground"]["layers"][1]["snow"] = true; },
       "ground layer 1: unknown field 'snow'"},
      {"missing number", [](Json& d) { d["ground"]["layers"][0].erase("maxH"); },
       "ground layer 0: field 'maxH' is missing"},
      {"standing on nothing", [](Json& d) { d["ground"]["layers"][3]["on"] = "back"; },
       "ground layer 3: field 'on': no ridge before it keeps 'back'"},
      {"beyond the width", [](Json& d) { d["ground"]["layers"][4]["at"] = 130; },
       "ground layer 4: field 'at'"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    Json doc = Json::parse(kFixtureSet);
    std::string text = "{\"sky\": ";
    if (f.spoil) {
      f.spoil(doc);
      text = doc.dump();
    }
    try {
      parseBackgroundRecipe(text, "set8.json");
      ADD_FAILURE() << "accepted";
    } catch (const LoadError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("set8.json: ", 0), 0u) << message;
      EXPECT_NE(message.find(f.message), std::string::npos) << message;
    }
  }
}

TEST(BackgroundRecipe, TheShippedSetsAreTheFilesOfTheirFolderInOrder) {
  const auto folder = std::filesystem::path(SKY_SOURCE_DIR) / "src/content/art/backgrounds";
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".json") ++files;
  const auto& sets = backgroundSets();
  ASSERT_EQ(sets.size(), files);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(sets[i].file, "set" + std::to_string(i) + ".json");
    EXPECT_TRUE(findSprite("bg_set_" + std::to_string(i) + "_raging")) << i;
  }
  EXPECT_FALSE(findSprite("bg_back_" + std::to_string(sets.size())));
}

}  // namespace
}  // namespace sky::art
