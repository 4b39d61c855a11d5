// A purchase is all or nothing: across a store or profile file that cannot be written, and
// across a kill at any write of the purchase. The real menu, store and profile file together.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "menu/menu_test_fixture.h"
#include "platform/anim/animation_system.h"
#include "platform/data/storage_faults.h"
#include "platform/testing/killed_child.h"
#include "platform/testing/log_capture.h"
#include "profile/pref_keys.h"

namespace sky {
namespace {

using testing::LogCapture;
constexpr int kWeapon = 2;
constexpr int kPrice = 3000;

class PurchaseTest : public testing::MenuTestBase {
 protected:
  void SetUp() override {
    MenuTestBase::SetUp();
    openStore();
  }
  void TearDown() override {
    storageFaults() = {};
    MenuTestBase::TearDown();
  }
  std::filesystem::path storeFile() const { return dataDir_ / "prefs.sqlite3"; }
  void openStore() { setPrefs(Prefs::open(storeFile())); }
  /// What a new launch finds: a fresh process state, the store reopened, the menu started.
  void relaunch() {
    setPrefs(nullptr);
    useProfile();
    openStore();
    openMenu();
  }
  void openShopForTheWeapon() {
    list().goToPanel(kWeapon);
    driver.runSeconds(1.0);
    tap("Panel" + std::to_string(kWeapon));
    driver.runSeconds(0.25);
  }
  bool shown(const std::string& name) const { return obj(name).activeSelf(); }
};

struct FaultCase {
  const char* name;
  int err;
  const char* path;  // the part of the path that fails
};

class PurchaseFaultTest : public PurchaseTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PurchaseFaultTest, AFailedSaveKeepsTheCoinsAndTheLockAndSaysSo) {
  prefs().setInt(pref_keys::kCoinScore, kPrice);
  openMenu();
  openShopForTheWeapon();
  ASSERT_TRUE(button("Buy").interactable);

  storageFaults().failWith = GetParam().err;
  storageFaults().pathPart = GetParam().path;
  tap("Buy");
  EXPECT_EQ(sharedVariables().coinScore, kPrice);
  EXPECT_EQ(text("CoinsText"), std::to_string(kPrice));
  EXPECT_FALSE(owned(kWeapon));
  EXPECT_FALSE(sharedVariables().playerItems[kWeapon]);
  EXPECT_TRUE(shown("BuyPanel"));
  EXPECT_TRUE(shown("BuyMessage"));

  storageFaults() = {};
  relaunch();
  EXPECT_EQ(sharedVariables().coinScore, kPrice);
  EXPECT_FALSE(owned(kWeapon));

  // Once the disk lets it, the same purchase goes through and survives a relaunch.
  openShopForTheWeapon();
  EXPECT_FALSE(shown("BuyMessage"));
  tap("Buy");
  EXPECT_TRUE(owned(kWeapon));
  relaunch();
  EXPECT_EQ(sharedVariables().coinScore, 0);
  EXPECT_TRUE(owned(kWeapon));
  EXPECT_FALSE(prefs().hasKey(pref_keys::kPurchaseWeapon));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PurchaseFaultTest,
    ::testing::Values(FaultCase{"FullDiskForTheStore", ENOSPC, "prefs.sqlite3"},
                      FaultCase{"FullDiskForTheProfileFile", ENOSPC, "playerInfo"},
                      FaultCase{"IoErrorForTheProfileFile", EIO, "playerInfo"},
                      FaultCase{"ReadOnlyFolder", EROFS, ""},
                      FaultCase{"NoPermissionForTheProfileFile", EACCES, "playerInfo"}),
    [](const auto& info) { return info.param.name; });

// The real menu: its buy panel carries the message, and real taps reach it.
TEST_F(PurchaseTest, OnTheRealMenuAFailedSaveShowsTheMessageOnTheBuyPanel) {
  engine.addSystem(std::make_unique<AnimationSystem>());
  prefs().setInt(pref_keys::kCoinScore, 2500);
  engine.loadScene("FirstScene");
  driver.runSeconds(1.0);
  MainScript& m = *engine.findObjectOfType<MainScript>();
  ASSERT_TRUE(m.buyMessage);
  EXPECT_FALSE(m.buyMessage->activeSelf());
  auto tapOn = [&](GameObject& o) {
    const UIRect& r = *o.get<UIRect>();
    driver.tap({r.screenX + r.screenW * 0.5f, r.screenY + r.screenH * 0.5f});
    driver.runSeconds(0.4);
  };
  m.weaponsScroll->goToPanel(1);
  driver.runSeconds(1.0);
  tapOn(*m.weaponsScrollContent->child(1));
  ASSERT_TRUE(m.BuyPanel->activeSelf());
  storageFaults().failWith = ENOSPC;
  storageFaults().pathPart = "playerInfo";
  tapOn(*m.BuyPanel->child(1));
  EXPECT_EQ(sharedVariables().coinScore, 2500);
  EXPECT_FALSE(sharedVariables().playerItems[1]);
  EXPECT_TRUE(m.BuyPanel->activeSelf());
  ASSERT_TRUE(m.buyMessage->activeInHierarchy());
  const UIText* message = m.buyMessage->get<UIText>();
  ASSERT_TRUE(message);
  EXPECT_FALSE(message->text.empty());
  storageFaults() = {};
  tapOn(*m.BuyPanel->child(1));
  EXPECT_EQ(sharedVariables().coinScore, 0);
  EXPECT_TRUE(sharedVariables().playerItems[1]);
  EXPECT_FALSE(m.BuyPanel->activeSelf());
}

class PurchaseKillTest : public PurchaseTest {
 protected:
  void SetUp() override {
    PurchaseTest::SetUp();
    setPrefs(nullptr);  // a store connection must not cross a fork: the child opens its own
  }
  /// Runs a purchase in a child process that kills itself just before write step `step` of the
  /// purchase (counted from 1; 0: never). With `owned` the weapon 1 is bought first, so the
  /// purchase replaces an existing profile file. Returns the steps of a purchase that ran to its
  /// end; nullopt when the child was killed.
  std::optional<std::uint64_t> buyInChild(std::uint64_t step, bool secondPurchase) {
    const auto run = testing::runKilledAtStep(
        step,
        [&] {
          useProfile();
          openStore();
          prefs().setInt(pref_keys::kCoinScore, secondPurchase ? kPrice + 2500 : kPrice);
          openMenu();
          if (secondPurchase && !sharedVariables().Purchase(1, 2500)) return 4;
          openShopForTheWeapon();
          return 0;
        },
        [&] {
          tap("Buy");
          return owned(kWeapon) ? 0 : 5;
        });
    if (!run) return std::nullopt;
    EXPECT_TRUE(run->ok) << "the purchase ended with " << run->status;
    return run->steps;
  }
  void clearData() {
    setPrefs(nullptr);
    for (const auto& e : std::filesystem::directory_iterator(dataDir_.path()))
      std::filesystem::remove_all(e.path());
  }
};

TEST_F(PurchaseKillTest, AKillAtAnyWriteOfAPurchaseLeavesAllOrNothing) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "replacing a profile file" : "the first purchase");
    clearData();
    int kills = 0;
    int completed = 0;
    // Kill before write 1, 2, ... until a purchase runs through without reaching the kill.
    for (std::uint64_t step = 1;; ++step) {
      SCOPED_TRACE("killed before write " + std::to_string(step));
      ASSERT_LT(step, 100u) << "a purchase that never ends";
      if (buyInChild(step, second).has_value()) break;
      ++kills;
      LogCapture log;
      relaunch();
      const bool bought = owned(kWeapon);
      EXPECT_EQ(sharedVariables().coinScore, bought ? 0 : kPrice);
      EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, -1), bought ? 0 : kPrice);
      EXPECT_EQ(sharedVariables().playerItems[1], second);
      EXPECT_FALSE(prefs().hasKey(pref_keys::kPurchaseWeapon));
      EXPECT_EQ(prefs().integrityCheck(), "ok");
      completed += bought ? 1 : 0;
      // The weapon the relaunch shows is the weapon the next launch shows.
      relaunch();
      EXPECT_EQ(owned(kWeapon), bought);
      clearData();
    }
    EXPECT_GE(kills, 4) << "a purchase writes the store, the file, and the store again";
    std::printf("[ kills    ] %d kills around a purchase, %d found it complete\n", kills,
                completed);
    // Kills before the debit is stored undo everything; kills after it complete the purchase.
    EXPECT_GT(completed, 0);
    EXPECT_LT(completed, kills);
  }
}

}  // namespace
}  // namespace sky
