// The layers' include rules, checked over the source tree: the engine layer includes only itself
// and the outside libraries, the content layer the engine and itself, and only the engine layer
// talks to SDL, Box2D and SQLite. Tests (`*_test.cpp`) may reach across layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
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

// The first path component decides: "content/art/bats.cpp" gives "content", while
// "stage/game_manager.cpp" gives "game". Without a slash, `substr` takes the whole string, so a
// file directly under the root also counts as "game".
std::string layerOf(const std::string& relative) {
  const auto slash = relative.find('/');
  const std::string top = relative.substr(0, slash);
  if (top == "platform" || top == "content") return top;
  return "game";
}

// The delimiter picks the rule: angled includes are tested only against the engine's libraries,
// quoted ones only by their first path component.
bool allowed(const std::string& layer, const std::string& include, bool angled) {
  if (angled) {
    static const std::regex engineOnly(R"(^(SDL2?/|SDL[_.]|box2d/|sqlite3))");
    return layer == "platform" || !std::regex_search(include, engineOnly);
  }
  // A quoted name without a slash is its own top, so the engine and content layers must spell even
  // a neighbouring header from the source root.
  const std::string top = include.substr(0, include.find('/'));
  if (layer == "platform") return top == "platform";
  if (layer == "content") return top == "platform" || top == "content";
  return true;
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
  // Would be refused under "stage" but for its `_test.cpp` ending; its absence from the expected
  // list checks that exemption.
  write(src / "stage/game_manager_test.cpp", "#include <sqlite3.h>\n");

  std::vector<std::string> found;
  for (const Violation& v : layeringViolations(src))
    found.push_back(v.file + ":" + std::to_string(v.line) + " " + v.include);
  // Directory iteration has no specified order, so the list is sorted before the exact comparison.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "content/art/bats.cpp:2 menu/main_script.h",
                       "content/sound/sfx.cpp:1 SDL2/SDL_mixer.h",
                       "platform/core/engine.cpp:3 stage/game_manager.h",
                       "platform/render/art.cpp:1 content/art/sprites.h",
                       "stage/game_manager.cpp:2 box2d/box2d.h",
                   }));
}
