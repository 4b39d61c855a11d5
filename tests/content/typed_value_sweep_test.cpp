// Every value of the real content files, replaced by a value of each other JSON type (and every
// number by one too large for a float), gives a load error naming the file, or a scene that
// loads and plays its first frames: never an exception of another kind, never an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/skill_profile.h"
#include "level_fixture.h"
#include "platform/anim/anim_controller.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"
#include "platform/physics/physics_system.h"
#include "platform/testing/temp_dir.h"
#include "profile/weapon_catalogue.h"
#include "stage/stage_generator.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

void collectPointers(const Json& j, const Json::json_pointer& at,
                     std::vector<Json::json_pointer>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      out.push_back(at / it.key());
      collectPointers(it.value(), at / it.key(), out);
    }
  } else if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) {
      out.push_back(at / i);
      collectPointers(j[i], at / i, out);
    }
  }
}

// One of each JSON type; the number is beyond a float, so it also tries every range check.
const std::vector<Json>& replacements() {
  static const std::vector<Json> values = {nullptr, true, 1e39, "x", Json::array(), Json::object()};
  return values;
}

bool sameKind(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return false;  // a number is still swapped for 1e39
  return a.type() == b.type();
}

// Loads what the file feeds, as the game would, and plays two frames of a scene.
struct Loader {
  const char* folder;
  const char* extension;
  std::function<void(const std::string& name)> load;
};

void playScene(const std::string& name) {
  Engine engine;
  engine.addSystem(std::make_unique<PhysicsSystem>());
  engine.loadScene(name);
  HeadlessDriver(engine).run(2);
}

class TypedValueSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    registerGame();
    saved_ = assetDir();
    // Thousands of rewrites of one file: in memory when the machine has a memory file system.
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) {
      std::string pattern = "/dev/shm/skyblade-sweep-XXXXXX";
      if (mkdtemp(pattern.data()) != nullptr) scratch_ = pattern;
    }
    if (scratch_.empty()) scratch_ = assets_.path() / "assets";
    fs::copy(SKY_ASSET_DIR, scratch_, fs::copy_options::recursive);
    setAssetDir(scratch_);
  }
  void TearDown() override {
    setAssetDir(saved_);
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  // Sweeps one file; `stride` > 1 takes every stride-th case (offset by the file's name) so that
  // a quick run still touches every part of the file.
  void sweep(const Loader& loader, const fs::path& file, std::size_t stride) {
    const std::string original = readText(file);
    const Json doc = Json::parse(original);
    std::vector<Json::json_pointer> pointers;
    collectPointers(doc, Json::json_pointer(), pointers);
    const std::string name = file.stem().string();
    std::size_t n = std::hash<std::string>{}(name) % stride;
    for (const auto& ptr : pointers) {
      for (const Json& value : replacements()) {
        if (sameKind(doc.at(ptr), value) || n++ % stride != 0) continue;
        Json changed = doc;
        changed.at(ptr) = value;
        writeText(file, changed.dump());
        ++cases_;
        try {
          loader.load(name);
          ++accepted_;
        } catch (const LoadError& e) {
          ++rejected_;
          if (std::string(e.what()).find(file.filename().string()) == std::string::npos)
            ADD_FAILURE() << file.filename() << " " << ptr.to_string() << " = " << value.dump()
                          << ": the error does not name the file: " << e.what();
        } catch (const std::exception& e) {
          ADD_FAILURE() << file.filename() << " " << ptr.to_string() << " = " << value.dump()
                        << ": " << e.what();
        }
      }
    }
    // A number too large for JSON itself, in place of the first number of the file.
    const auto firstNumber = std::find_if(pointers.begin(), pointers.end(),
                                          [&](const auto& p) { return doc.at(p).is_number(); });
    if (firstNumber != pointers.end()) {
      Json marked = doc;
      marked.at(*firstNumber) = 987654.125;
      std::string text = marked.dump();
      text.replace(text.find("987654.125"), 10, "1e999");
      writeText(file, text);
      ++cases_;
      try {
        loader.load(name);
        ADD_FAILURE() << file.filename() << ": 1e999 was accepted";
      } catch (const LoadError&) {
        ++rejected_;
      } catch (const std::exception& e) {
        ADD_FAILURE() << file.filename() << ": 1e999: " << e.what();
      }
    }
    writeText(file, original);
  }

  void sweepFolder(const Loader& loader, std::size_t stride) {
    for (const auto& e : fs::directory_iterator(scratch_ / loader.folder)) {
      if (e.path().extension() != loader.extension) continue;
      SCOPED_TRACE(e.path().filename().string());
      sweep(loader, e.path(), stride);
    }
  }

  /// Every case in a full run (SKYBLADE_SWEEP=full, as the fuzz script does); otherwise every
  /// `quick`-th case.
  static std::size_t stride(std::size_t quick) {
    const char* mode = std::getenv("SKYBLADE_SWEEP");
    return mode && std::string(mode) == "full" ? 1 : quick;
  }

  void report(const char* what) {
    std::printf("[ sweep    ] %s: %zu cases, %zu load errors, %zu accepted\n", what, cases_,
                rejected_, accepted_);
    EXPECT_GT(rejected_, cases_ / 2) << "most type swaps must be refused";
  }

  testing::TempDir assets_;
  fs::path scratch_;
  fs::path saved_;
  std::size_t cases_ = 0, rejected_ = 0, accepted_ = 0;
};

TEST_F(TypedValueSweepTest, AnimationFiles) {
  sweepFolder({"anim", ".json", [](const std::string& n) { loadAnimController(n); }}, stride(1));
  report("animation files");
}

TEST_F(TypedValueSweepTest, TemplatesAndTheWeaponCatalogue) {
  sweepFolder({"templates", ".json",
               [](const std::string& n) {
                 Engine engine;
                 engine.addSystem(std::make_unique<PhysicsSystem>());
                 TemplateRef t = engine.loadTemplate(n);
                 engine.instantiate(t, Vec3{0, 0, 0});
                 HeadlessDriver(engine).run(2);
               }},
              stride(1));
  sweepFolder({"catalogues", ".json",
               [](const std::string& n) {
                 if (n == "stage_recipe")
                   generateCampaignStage(41, 8);
                 else if (n == "autoplay_profiles")
                   for (const char* name : {"perfect", "skilled", "casual", "novice"})
                     skillProfileNamed(name);
                 else
                   weaponCatalogue();
               }},
              stride(1));
  report("templates and catalogue");
}

TEST_F(TypedValueSweepTest, Scenes) {
  sweepFolder({"scenes", ".json", playScene}, stride(12));
  report("scenes");
}

TEST_F(TypedValueSweepTest, StageMaps) {
  sweepFolder({"stages", ".tmj", playScene}, stride(128));
  report("stage maps");
}

}  // namespace
}  // namespace sky
