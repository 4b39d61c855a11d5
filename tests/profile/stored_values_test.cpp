// Stored profile values are checked when read, and counters cannot overflow.
#include "profile/stored_values.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <string>

#include "coins/coins_score.h"
#include "coins/register.h"
#include "level/level_event_delivery.h"
#include "level_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/data_dir.h"
#include "platform/data/prefs.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/temp_dir.h"
#include "profile/pref_keys.h"
#include "profile/shared_variables.h"
#include "stage/game_manager.h"

namespace sky {
namespace {

using testing::LogCapture;

// Writes a value of any SQLite type under `key`, as another program (or an old build) might.
void storeRaw(const std::filesystem::path& file, const std::string& key, const std::string& sql) {
  sqlite3* db = nullptr;
  // A fatal failure leaves only this helper; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The value is inserted as SQL text instead of being bound, so that a caller can choose text, a
  // real, a blob or NULL. REPLACE lets a case overwrite the row an earlier one left under the same
  // key.
  const std::string stmt =
      "INSERT OR REPLACE INTO prefs (key, value) VALUES ('" + key + "', " + sql + ")";
  EXPECT_EQ(sqlite3_exec(db, stmt.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class StoredValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useProfile();
    useLevel();
    setPersistentDataPath(dir.path());
    setClock(std::make_unique<FixedClock>(ticksFromCivil(2026, 12, 22, 12), 0));
    Prefs::open(file())->setInt(pref_keys::kBestScore, 77);  // creates the store
  }
  void TearDown() override {}
  std::filesystem::path file() const { return dir / "prefs.sqlite3"; }
  void loadProfile() {
    setPrefs(Prefs::open(file()));
    engine.loadSceneFromJson(
        "P", R"({"objects": [{"name": "Profile", "components": [{"type": "SharedVariables"}]}]})");
  }
  sky::testing::TempDir dir;
  Engine engine;
};

struct BadValue {
  const char* key;
  const char* sql;  // the stored value, as SQL
  int SharedVariables::*field;
  int expected;  // the field after the load step: the key's default
};

TEST_F(StoredValuesTest, AValueOfAnotherTypeOrOutOfRangeIsLoggedOnceAndReadAsItsDefault) {
  const BadValue cases[] = {
      {"coinScore", "-5", &SharedVariables::coinScore, 0},
      {"coinScore", "'123'", &SharedVariables::coinScore, 0},
      {"coinScore", "12.5", &SharedVariables::coinScore, 0},
      {"coinScore", "4294967296", &SharedVariables::coinScore, 0},
      {"bestStage", "0", &SharedVariables::bestStage, 1},
      {"bestStage", "x'00'", &SharedVariables::bestStage, 1},
      {"weaponSelected", "12", &SharedVariables::weaponSelected, 0},
      {"weaponSelected", "-1", &SharedVariables::weaponSelected, 0},
      {"soundEnable", "'on'", &SharedVariables::soundEnable, 1},
      {"maxSaveAd", "NULL", &SharedVariables::maxSaveAd, 0},
      {"maxRewardedAd", "-3", &SharedVariables::maxRewardedAd, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.sql);
    setPrefs(nullptr);
    useProfile();
    storeRaw(file(), c.key, c.sql);
    LogCapture log;
    loadProfile();
    EXPECT_EQ(sharedVariables().*c.field, c.expected);
    EXPECT_EQ(sharedVariables().bestScore, 77);  // the others are untouched
    EXPECT_EQ(log.count(LogLevel::Error, {c.key}), 1) << log.dump();
    loadProfile();  // the menu is visited again: no second line
    EXPECT_EQ(log.count(LogLevel::Error, {c.key}), 1) << log.dump();
    storeRaw(file(), c.key, std::to_string(c.expected));
  }
}

TEST_F(StoredValuesTest, TheLargestCoinTotalStaysTheLargestAtTheNextCoin) {
  Prefs::open(file())->setInt(pref_keys::kCoinScore, INT_MAX);
  loadProfile();
  ASSERT_EQ(sharedVariables().coinScore, INT_MAX);
  // A won stage pays for three knives left through the real coin counter.
  registerCoinsBehaviours();
  engine.loadSceneFromJson("S", R"({"objects": [{"name": "Counter", "tag": "coinsScore",
      "components": [{"type": "CoinsScore"}]}]})");
  engine.addSystem(std::make_unique<LevelEventDelivery>());
  useLevel({.currentKnifeCount = 3}).stageWon();
  HeadlessDriver(engine).run(1);
  EXPECT_FALSE(levelState().endStageAnim());
  EXPECT_EQ(sharedVariables().coinScore, INT_MAX);
  EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, 0), INT_MAX);
  EXPECT_EQ(saturatingAdd(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(saturatingAdd(INT_MIN, -1), INT_MIN);
  EXPECT_EQ(saturatingAdd(5, -7), -2);
}

}  // namespace
}  // namespace sky
