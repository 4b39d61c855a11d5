#pragma once
// The real game on a fixed day (2027-01-02, noon UTC) with the daily played from the menu until
// its best is kept with its replay, and the program's --verify-replay run in this process.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app.h"
#include "app/autoplay.h"
#include "game_fixture.h"
#include "level/level_state.h"
#include "platform/core/clock.h"
#include "platform/data/assets.h"
#include "platform/data/data_dir.h"
#include "stage/daily_records.h"

namespace sky {

struct Verdict {
  int code;
  nlohmann::json json;
};

// The program's --verify-replay on `file`, in this process; the folders in use are put back.
inline Verdict verifyFile(const std::filesystem::path& file) {
  const std::filesystem::path assets = assetDir();
  const std::filesystem::path data = persistentDataPath();
  ::testing::internal::CaptureStdout();
  const int code = runApp({"--quiet", "--assets", SKY_ASSET_DIR, "--verify-replay", file.string()});
  const std::string out = ::testing::internal::GetCapturedStdout();
  setAssetDir(assets);
  setPersistentDataPath(data);
  return {code, out.empty() ? nlohmann::json() : nlohmann::json::parse(out)};
}

class DailyReplay : public testing::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    setClock(std::make_unique<FixedClock>(ticksFromCivil(2027, 1, 2, 12), 0));
  }
  void TearDown() override {
    driver.beforeFrame = nullptr;
    setClock(nullptr);
    GameFixture::TearDown();
  }
  // From the menu's DAILY entry, `skill` plays until the attempt's score is kept; returns
  // whether it was.
  bool playTheDailyFromTheMenu(const std::string& skill, std::uint64_t seed, bool hints = false) {
    launch("FirstScene", seed);
    levelState().setHintsOn(hints);
    driver.run(30);
    tapOn("DailyButton");
    if (!runUntil([&] { return engine.activeSceneName() == "Daily2027-01-02"; }, 3)) return false;
    Autoplayer player(engine, *skillProfileNamed(skill), seed);
    player.keepPlaying = true;
    driver.beforeFrame = [&](HeadlessDriver& d) { player.beforeFrame(d); };
    const bool kept = runUntil([] { return dailyBest("2027-01-02").has_value(); }, 200);
    driver.beforeFrame = nullptr;
    return kept;
  }
};

}  // namespace sky
