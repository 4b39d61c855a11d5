#include "platform/data/asset_lookup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/data/assets.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

TEST(AssetLookupTest, CandidatesFollowTheExecutable) {
  const auto installed = assetDirCandidates("/usr/games");
  ASSERT_GE(installed.size(), 2u);
  EXPECT_EQ(installed[0], fs::path("/usr/share/games/skyblade"));
  EXPECT_EQ(installed[1], fs::path("/usr/games/assets"));
  // A moved prefix moves its data with it.
  EXPECT_EQ(assetDirCandidates("/opt/moved/games")[0], fs::path("/opt/moved/share/games/skyblade"));
  // Nothing known about the executable: the working folder's assets/.
  EXPECT_EQ(assetDirCandidates("")[0], fs::path("assets"));
}

TEST(AssetLookupTest, FirstFolderWithScenesWins) {
  testing::TempDir tmp;
  const fs::path a = tmp / "a", b = tmp / "b", c = tmp / "c";
  fs::create_directories(a);  // empty
  fs::create_directories(b);  // scenes is a file, not a folder
  std::ofstream(b / "scenes") << "not a folder";
  fs::create_directories(c / "scenes");
  std::string error;
  EXPECT_EQ(chooseAssetDir(std::nullopt, {a, b, c}, error), c);
  EXPECT_EQ(chooseAssetDir(std::nullopt, {c, a}, error), c);

  // None holds data: the error names every folder tried.
  EXPECT_FALSE(chooseAssetDir(std::nullopt, {a, b, tmp / "missing"}, error));
  for (const auto& dir : {a, b, tmp / "missing"})
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
  EXPECT_NE(error.find("--assets"), std::string::npos) << error;
}

TEST(AssetLookupTest, ChosenFolderOverridesAndIsChecked) {
  testing::TempDir tmp;
  const fs::path found = tmp / "found", chosen = tmp / "chosen";
  fs::create_directories(found / "scenes");
  fs::create_directories(chosen / "scenes");
  std::string error;
  EXPECT_EQ(chooseAssetDir(chosen.string(), {found}, error), chosen);
  // A wrong --assets is an error, not a silent fall back to the installed data.
  EXPECT_FALSE(chooseAssetDir((tmp / "nothing").string(), {found}, error));
  EXPECT_NE(error.find((tmp / "nothing").string()), std::string::npos) << error;
}

TEST(AssetLookupTest, BuildTreeFindsItsDataBesideTheExecutable) {
  // The test binary sits beside the game's in the build folder.
  EXPECT_EQ(executableDir(), fs::path(SKY_BINARY).parent_path());
  const auto candidates = assetDirCandidates(executableDir());
  std::string error;
  auto dir = chooseAssetDir(std::nullopt, candidates, error);
  ASSERT_TRUE(dir) << error;
  EXPECT_EQ(fs::canonical(*dir), fs::canonical(SKY_ASSET_DIR));
}

}  // namespace
}  // namespace sky
