// The weapon shop: the buy panel, purchases, the extra-coins video and its daily cap.
#include <gtest/gtest.h>

#include <filesystem>

#include "menu/main_script.h"
#include "menu/menu_test_fixture.h"
#include "platform/testing/log_capture.h"
#include "profile/pref_keys.h"

namespace sky {
namespace {

using testing::LogCapture;

class ShopTest : public testing::MenuTestBase {
 protected:
  /// Moves the list to a panel and lets it settle there.
  void focus(int panel) {
    // Moving the list is not instant on screen; the second that follows lets it come to rest
    // before the test taps anything on the panel.
    list().goToPanel(panel);
    driver.runSeconds(1.0);
  }
  /// Taps the buy tag of a panel and waits until the buy panel has had time to open.
  void openShop(int panel) {
    // The extra 0.25 s covers the 0.2 s that WaitItemsButtonAnim waits before it activates the buy
    // panel.
    focus(panel);
    tap("Panel" + std::to_string(panel));
    driver.runSeconds(0.25);
  }
  /// Plays the extra-coins video to its end, and one more frame for the menu to show it.
  void watchVideo() {
    // The ad callback only adds the coins and sets runCoroutines; the texts change in the next
    // update, which is why one frame more is run after the video has ended.
    tap("Video");
    driver.runSeconds(1.1);
    driver.run(1);
  }
  bool shown(const std::string& name) const { return obj(name).activeSelf(); }
  std::filesystem::path profileFile() const { return dataDir_ / "playerInfo.dat"; }
};

// The price text is set by the tap itself, while the panel waits: closed after 0.15 s, open once
// 0.2 s have passed. With 9000 coins against a price of 5000 the buy button is usable and no video
// is offered.
TEST_F(ShopTest, TheBuyPanelOpensAFifthOfASecondAfterTheTap) {
  prefs().setInt(pref_keys::kCoinScore, 9000);
  openMenu();
  focus(4);
  tap("Panel4");
  EXPECT_EQ(text("Price"), "5000");
  EXPECT_FALSE(shown("BuyPanel"));
  driver.runSeconds(0.15);
  EXPECT_FALSE(shown("BuyPanel"));
  driver.runSeconds(0.05);
  EXPECT_TRUE(shown("BuyPanel"));
  EXPECT_TRUE(button("Buy").interactable);
  EXPECT_FALSE(shown("ExtraCoins"));
}

TEST_F(ShopTest, CoinsEqualToThePriceBuyTheWeaponAndLeaveNothing) {
  prefs().setInt(pref_keys::kCoinScore, 2500);
  openMenu();
  openShop(1);
  ASSERT_TRUE(button("Buy").interactable);
  EXPECT_FALSE(button("Play").interactable);
  tap("Buy");
  EXPECT_EQ(sharedVariables().coinScore, 0);
  EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, -1), 0);
  EXPECT_EQ(text("CoinsText"), "0");
  EXPECT_TRUE(owned(1));
  EXPECT_TRUE(sharedVariables().playerItems[1]);
  EXPECT_TRUE(std::filesystem::exists(profileFile()));
  EXPECT_TRUE(button("Play").interactable);
  EXPECT_FALSE(shown("BuyPanel"));
  EXPECT_FALSE(shown("ExtraCoins"));
  EXPECT_EQ(text("PriceReduce"), "-2500");
}

// WaitReduceTextAnim shows the label 0.1 s after the purchase and hides it 1.0 s later, at 1.1 s.
// The checks fall at 0, 0.05, 0.15, 1.05 and 1.15 s, on both sides of each change.
TEST_F(ShopTest, ThePriceChangeLabelShowsForOneSecond) {
  prefs().setInt(pref_keys::kCoinScore, 3000);
  openMenu();
  openShop(2);
  obj("Menu").get<MainScript>()->BuyButton();
  EXPECT_EQ(text("PriceReduce"), "-3000");
  EXPECT_FALSE(shown("PriceReduce"));
  driver.runSeconds(0.05);
  EXPECT_FALSE(shown("PriceReduce"));
  driver.runSeconds(0.1);
  EXPECT_TRUE(shown("PriceReduce"));
  driver.runSeconds(0.9);
  EXPECT_TRUE(shown("PriceReduce"));
  driver.runSeconds(0.1);
  EXPECT_FALSE(shown("PriceReduce"));
}

TEST_F(ShopTest, OneCoinShortOffersTheVideoInsteadOfTheBuyButton) {
  prefs().setInt(pref_keys::kCoinScore, 2499);
  openMenu();
  openShop(1);
  EXPECT_TRUE(shown("BuyPanel"));
  EXPECT_FALSE(button("Buy").interactable);
  EXPECT_TRUE(shown("ExtraCoins"));
  EXPECT_TRUE(button("Video").interactable);
  tap("Buy");
  EXPECT_EQ(sharedVariables().coinScore, 2499);
  EXPECT_FALSE(owned(1));
  EXPECT_FALSE(std::filesystem::exists(profileFile()));
}

// A fresh profile has no coins, so the video offer is up as well and closing has two things to
// hide.
TEST_F(ShopTest, ClosingTheBuyPanelHidesTheOfferAndBuysNothing) {
  openMenu();
  openShop(3);
  ASSERT_TRUE(shown("ExtraCoins"));
  tap("BuyClose");
  EXPECT_FALSE(shown("BuyPanel"));
  EXPECT_FALSE(shown("ExtraCoins"));
  EXPECT_FALSE(owned(3));
}

TEST_F(ShopTest, AFinishedVideoPays500AndOpensThePanelAgainJudgedOnTheNewCoins) {
  prefs().setInt(pref_keys::kCoinScore, 2200);
  openMenu();
  openShop(1);
  ASSERT_FALSE(button("Buy").interactable);
  watchVideo();
  EXPECT_EQ(sharedVariables().coinScore, 2700);
  EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, -1), 2700);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 1);
  EXPECT_EQ(prefs().getInt(pref_keys::kMaxRewardedAd, -1), 1);
  EXPECT_EQ(text("CoinsText"), "2700");
  EXPECT_EQ(text("PriceReduce"), "+500");
  EXPECT_FALSE(engine.findObjectOfType<MainScript>()->runCoroutines);
  driver.runSeconds(0.25);
  EXPECT_TRUE(shown("BuyPanel"));
  EXPECT_TRUE(button("Buy").interactable);
  EXPECT_TRUE(shown("ExtraCoins"));  // left as it was
  EXPECT_EQ(text("Price"), "2500");
  tap("Buy");
  EXPECT_EQ(sharedVariables().coinScore, 200);
  EXPECT_TRUE(owned(1));
}

// The check is watched < 6, so 5 is the last count that leaves the button usable. Panel 9 is used
// because its price is out of reach here, which keeps the video offer on screen.
TEST_F(ShopTest, TheVideoButtonIsUsableOnlyBelowSixVideosADay) {
  const struct {
    int watched;
    bool usable;
  } cases[] = {{0, true}, {5, true}, {6, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.watched);
    openMenu();  // the first visit of the day resets the counters; these are watched since
    prefs().setInt(pref_keys::kMaxRewardedAd, c.watched);
    openMenu();
    openShop(9);
    EXPECT_EQ(button("Video").interactable, c.usable);
  }
}

TEST_F(ShopTest, TheSixthVideoClosesTheOfferUntilTheDailyReset) {
  openMenu();
  prefs().setInt(pref_keys::kMaxRewardedAd, 5);
  openMenu();
  openShop(9);
  watchVideo();
  driver.runSeconds(0.25);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 6);
  EXPECT_FALSE(button("Video").interactable);
  tap("Video");  // not usable: no video starts
  EXPECT_FALSE(ads_->showing());

  clock_->utc += kTicksPerDay / 2;  // the same daily period
  openMenu();
  openShop(9);
  EXPECT_FALSE(button("Video").interactable);

  clock_->utc += kTicksPerDay / 2 + kTicksPerSecond;  // more than a day since the last reset
  openMenu();
  openShop(9);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 0);
  EXPECT_TRUE(button("Video").interactable);
}

// One way for a video to end without pay: the ad mode that causes it, and the level and text of
// the log line it must leave.
struct BadEnd {
  AdsMode mode;
  LogLevel level;
  const char* line;
};

class ShopVideoEndTest : public ShopTest, public ::testing::WithParamInterface<BadEnd> {};

TEST_P(ShopVideoEndTest, ASkippedOrFailedVideoPaysNothingAndIsLogged) {
  prefs().setInt(pref_keys::kCoinScore, 100);
  openMenu();
  openShop(1);
  ads_->settings().mode = GetParam().mode;
  LogCapture log;
  watchVideo();
  driver.runSeconds(0.3);
  EXPECT_EQ(log.count(GetParam().level, {GetParam().line}), 1) << log.dump();
  EXPECT_EQ(sharedVariables().coinScore, 100);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 0);
  EXPECT_EQ(prefs().getInt(pref_keys::kCoinScore, -1), 100);
  EXPECT_EQ(prefs().getInt(pref_keys::kMaxRewardedAd, -1), 0);
  EXPECT_EQ(text("CoinsText"), "100");
  EXPECT_EQ(text("PriceReduce"), "");
  EXPECT_FALSE(shown("PriceReduce"));
}

INSTANTIATE_TEST_SUITE_P(Ends, ShopVideoEndTest,
                         ::testing::Values(BadEnd{AdsMode::Skipping, LogLevel::Info, "skipped AD"},
                                           BadEnd{AdsMode::Failing, LogLevel::Warning,
                                                  "The ad did not finish due to an error."}),
                         [](const ::testing::TestParamInfo<BadEnd>& p) {
                           // The test framework accepts only letters, digits and underscores in
                           // these names, so the log line itself could not serve.
                           return p.param.mode == AdsMode::Skipping ? std::string("Skipped")
                                                                    : std::string("Failed");
                         });

TEST_F(ShopTest, AVideoThatIsNotReadyDoesNothing) {
  openMenu();
  openShop(1);
  ads_->settings().mode = AdsMode::NeverReady;
  tap("Video");
  EXPECT_FALSE(ads_->showing());
  driver.runSeconds(1.5);
  EXPECT_EQ(sharedVariables().coinScore, 0);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 0);
}

TEST_F(ShopTest, AFinishedContinueVideoIsNotTheMenus) {
  prefs().setInt(pref_keys::kCoinScore, 40);
  openMenu();
  ads_->show("rewardedVideo");
  ASSERT_TRUE(ads_->showing());
  driver.runSeconds(1.2);
  EXPECT_FALSE(ads_->showing());
  EXPECT_EQ(sharedVariables().coinScore, 40);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 0);
  EXPECT_EQ(prefs().getInt(pref_keys::kMaxRewardedAd, -1), 0);
  EXPECT_FALSE(engine.findObjectOfType<MainScript>()->runCoroutines);
  EXPECT_EQ(text("CoinsText"), "40");
}

TEST_F(ShopTest, AFinishedVideoCountsOnceHoweverOftenTheMenuWasVisited) {
  for (int visit = 0; visit < 3; ++visit) openMenu();
  openShop(1);
  watchVideo();
  EXPECT_EQ(sharedVariables().coinScore, 500);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 1);
}

TEST_F(ShopTest, AMenuThatIsGoingAwayIgnoresTheCallback) {
  MainScript& old = openMenu();
  engine.destroy(old.gameObject());
  old.OnAdsDidFinish("ExtraCoins", ShowResult::Finished);
  EXPECT_EQ(sharedVariables().coinScore, 0);
  EXPECT_EQ(sharedVariables().maxRewardedAd, 0);
  EXPECT_FALSE(old.runCoroutines);
}

TEST_F(ShopTest, Weapon9CostsFifteenThousandAndIsStillOwnedAfterARelaunch) {
  prefs().setInt(pref_keys::kCoinScore, 15000);
  openMenu();
  openShop(9);
  EXPECT_EQ(text("Price"), "15000");
  tap("Buy");
  EXPECT_EQ(sharedVariables().coinScore, 0);
  EXPECT_TRUE(owned(9));

  useProfile();  // a new process: the profile back to its start values
  ASSERT_FALSE(sharedVariables().playerItems[9]);
  openMenu();
  EXPECT_TRUE(owned(9));
  EXPECT_EQ(text("CoinsText"), "0");
  for (int i = 1; i < 9; ++i) EXPECT_FALSE(owned(i)) << "panel " << i;
}

// The list stays still from the tap on the buy tag until the buy panel closes, so the weapon
// whose price is shown is the weapon paid for.
TEST_F(ShopTest, TheListCannotMoveWhileTheBuyPanelIsOpen) {
  prefs().setInt(pref_keys::kCoinScore, 3000);
  openMenu();
  focus(1);
  tap("Panel1");
  dragList(-700);  // during the 0.2 s before the panel opens
  EXPECT_TRUE(shown("BuyPanel"));
  EXPECT_EQ(list().targetPanel(), 1);
  dragList(-700);  // with the panel open
  EXPECT_EQ(list().targetPanel(), 1);
  EXPECT_EQ(text("Price"), "2500");
  tap("Buy");
  EXPECT_EQ(sharedVariables().coinScore, 500);
  EXPECT_TRUE(owned(1));
  EXPECT_FALSE(owned(2));
  // Closed by the purchase: the list moves again.
  dragList(-700);
  EXPECT_EQ(list().targetPanel(), 2);
}

// Closing without buying has to release the list too: ExitBuyPanel unlocks it, just as a
// successful BuyButton does.
TEST_F(ShopTest, TheListMovesAgainOnceTheBuyPanelIsClosed) {
  openMenu();
  openShop(1);
  dragList(-700);
  EXPECT_EQ(list().targetPanel(), 1);
  tap("BuyClose");
  dragList(-700);
  EXPECT_EQ(list().targetPanel(), 2);
}

}  // namespace
}  // namespace sky
