// The layers' include rules, checked over the source tree: the engine layer includes only itself
// and the outside libraries, the content layer the engine and itself, each game folder itself and
// the game folders below it (the build's table, SKY_GAME_LAYERS), and only the engine layer
// talks to SDL, Box2D and SQLite. Tests (`*_test.cpp`) may reach across layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// One refused include: `file` is relative to the scanned root with forward slashes, and `line`
// counts from 1.
struct Violation {
  std::string file;
  int line;
  std::string include;
};

std::string layerOf(const std::string& relative) {
  const auto slash = relative.find('/');
  return relative.substr(0, slash);
}

/// Each game folder and the game folders it may include (itself among them).
std::map<std::string, std::set<std::string>> gameLayers() {
  std::map<std::string, std::set<std::string>> out;
  std::istringstream table(SKY_GAME_LAYERS);
  for (std::string entry; std::getline(table, entry, '|');) {
    const auto colon = entry.find(':');
    const std::string folder = entry.substr(0, colon);
    std::istringstream below(entry.substr(colon + 1));
    out[folder].insert(folder);
    for (std::string f; below >> f;) out[folder].insert(f);
  }
  return out;
}

bool allowed(const std::string& layer, const std::string& include, bool angled) {
  if (angled) {
    static const std::regex engineOnly(R"(^(SDL2?/|SDL[_.]|box2d/|sqlite3))");
    return layer == "platform" || !std::regex_search(include, engineOnly);
  }
  // A path that climbs out of its folder would dodge the views the build compiles against.
  if (include.find("..") != std::string::npos) return false;
  const std::string top = include.substr(0, include.find('/'));
  if (include.find('/') == std::string::npos) return true;  // beside the file, in its folder
  if (layer == "platform") return top == "platform";
  if (top == "platform" || top == "content") return true;
  if (layer == "content") return false;
  static const auto game = gameLayers();
  const auto rules = game.find(layer);
  return rules != game.end() && rules->second.count(top) > 0;
}

std::vector<Violation> layeringViolations(const fs::path& src) {
  // Group 1 is the opening delimiter, group 2 the path. The anchor at the line start keeps an
  // include behind `//` from matching.
  static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Violation> out;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& p = entry.path();
    if (p.extension() != ".cpp" && p.extension() != ".h") continue;
    const std::string name = p.filename().string();
    if (name.size() > 9 && name.ends_with("_test.cpp")) continue;
    // `layerOf` splits on '/', so the path must be in generic form.
    const std::string relative = fs::relative(p, src).generic_string();
    const std::string layer = layerOf(relative);
    std::ifstream in(p);
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
      // Counted before the match is tried, so lines without an include still advance the number.
      ++number;
      std::smatch m;
      if (!std::regex_search(text, m, includeLine)) continue;
      if (!allowed(layer, m[2].str(), m[1].str() == "<"))
        out.push_back({relative, number, m[2].str()});
    }
  }
  return out;
}

// An output stream does not create missing folders, hence the first step. The temporary stream
// closes at the end of its statement, so the text is on disk before the scan.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace

TEST(Layering, TheSourceTreeKeepsItsLayers) {
  const auto violations = layeringViolations(fs::path(SKY_SOURCE_DIR) / "src");
  // `ADD_FAILURE` does not end the test, so one run lists every violation.
  for (const Violation& v : violations)
    ADD_FAILURE() << "src/" << v.file << ":" << v.line << " may not include " << v.include;
  EXPECT_TRUE(violations.empty());
}

TEST(Layering, EachForbiddenIncludeIsNamed) {
  sky::testing::TempDir dir;
  const fs::path src = dir / "src";
  write(
      src / "platform/core/engine.cpp",
      "#include \"platform/core/engine.h\"\n#include <SDL.h>\n#include \"stage/game_manager.h\"\n");
  write(src / "platform/render/art.cpp", "#include \"content/art/sprites.h\"\n");
  write(src / "content/art/bats.cpp",
        "#include \"platform/paint/draw.h\"\n#include \"menu/main_script.h\"\n");
  write(src / "content/sound/sfx.cpp", "#include <SDL2/SDL_mixer.h>\n");
  write(src / "stage/game_manager.cpp",
        "#include \"platform/core/engine.h\"\n#include <box2d/box2d.h>\n#include <vector>\n");
  write(src / "stage/game_manager_test.cpp", "#include <sqlite3.h>\n");
  // Inside the game layer: downwards only, never out of the folder by a relative path.
  write(src / "knife/knife.cpp",
        "#include \"level/level_state.h\"\n#include \"stage/game_manager.h\"\n#include "
        "\"knife.h\"\n");
  write(src / "level/level_state.cpp",
        "#include \"profile/shared_variables.h\"\n#include \"targets/target.h\"\n"
        "#include \"../coins/coin.h\"\n");
  write(src / "coins/coin.cpp",
        "#include \"content/art/sprites.h\"\n#include \"menu/main_script.h\"\n");
  write(src / "app/app.cpp",
        "#include \"menu/main_script.h\"\n#include \"stage/game_manager.h\"\n");

  std::vector<std::string> found;
  for (const Violation& v : layeringViolations(src))
    found.push_back(v.file + ":" + std::to_string(v.line) + " " + v.include);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "coins/coin.cpp:2 menu/main_script.h",
                       "content/art/bats.cpp:2 menu/main_script.h",
                       "content/sound/sfx.cpp:1 SDL2/SDL_mixer.h",
                       "knife/knife.cpp:2 stage/game_manager.h",
                       "level/level_state.cpp:2 targets/target.h",
                       "level/level_state.cpp:3 ../coins/coin.h",
                       "platform/core/engine.cpp:3 stage/game_manager.h",
                       "platform/render/art.cpp:1 content/art/sprites.h",
                       "stage/game_manager.cpp:2 box2d/box2d.h",
                   }));
}

// The build's table lists the game folders lowest first: a folder may include only folders
// listed before it, so no two folders can include each other, directly or round a circle.
TEST(Layering, GameFoldersIncludeOnlyFoldersBelowThem) {
  std::vector<std::string> order;
  std::istringstream table(SKY_GAME_LAYERS);
  for (std::string entry; std::getline(table, entry, '|');)
    order.push_back(entry.substr(0, entry.find(':')));
  ASSERT_GE(order.size(), 9u);
  const auto layers = gameLayers();
  for (std::size_t i = 0; i < order.size(); ++i)
    for (const std::string& below : layers.at(order[i])) {
      const auto at = std::find(order.begin(), order.end(), below);
      ASSERT_NE(at, order.end()) << order[i] << " names an unknown folder " << below;
      EXPECT_LE(static_cast<std::size_t>(at - order.begin()), i)
          << order[i] << " may include " << below << ", which is above it";
    }
  for (const auto& entry : std::filesystem::directory_iterator(fs::path(SKY_SOURCE_DIR) / "src")) {
    const std::string folder = entry.path().filename().string();
    if (entry.is_directory() && folder != "platform" && folder != "content") {
      EXPECT_TRUE(layers.count(folder)) << "src/" << folder << " has no place in SKY_GAME_LAYERS";
    }
  }
}
