#include "profile/hints.h"

#include <gtest/gtest.h>

#include "platform/data/prefs.h"
#include "platform/testing/log_capture.h"

namespace sky {
namespace {

using Ids = std::vector<std::string>;

TEST(HintsTest, AShownHintIsStoredOnceInTheHintsOrderAndForgottenTogether) {
  EXPECT_EQ(hintsShown(), Ids{});
  markHintShown("rage");
  markHintShown("tap");
  markHintShown("rage");
  EXPECT_EQ(hintsShown(), (Ids{"tap", "rage"}));
  EXPECT_EQ(prefs().getString("hintsShown", ""), R"(["tap","rage"])");
  EXPECT_TRUE(hintShown("tap"));
  EXPECT_FALSE(hintShown("pigeon"));
  forgetHints();
  EXPECT_EQ(hintsShown(), Ids{});
  EXPECT_FALSE(prefs().hasKey("hintsShown"));
}

TEST(HintsTest, AStoredValueThatDoesNotReadOrAnUnknownIdIsRefusedWithALine) {
  struct Case {
    const char* stored;
    Ids reads;
    int errors;
  };
  for (const Case& c : {Case{"{}", {}, 1}, Case{"not json", {}, 1},
                        Case{R"(["pigeon", 3, "jump", "pigeon", "tap"])", {"tap", "pigeon"}, 0}}) {
    SCOPED_TRACE(c.stored);
    prefs().setString("hintsShown", c.stored);
    testing::LogCapture log;
    EXPECT_EQ(hintsShown(), c.reads);
    EXPECT_EQ(log.count(LogLevel::Error, {"hintsShown"}), c.errors);
  }
  testing::LogCapture log;
  markHintShown("jump");
  EXPECT_EQ(log.count(LogLevel::Error, {"jump"}), 1);
  EXPECT_FALSE(hintShown("jump"));
}

}  // namespace
}  // namespace sky
