#include "app/frame_meter.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

TEST(FrameSummaryTest, PlayFramesAndSceneLoadsAreSummarisedApart) {
  struct Case {
    const char* what;
    std::vector<FrameSample> samples;
    FrameSummary expected;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"play only, odd count", {{1, false}, {5, false}, {2, false}}, {3, 0, 2, 5, 5, 0, 1}},
      {"a load frame is not a play frame",
       {{1, false}, {9, true}, {2, false}, {3, false}},
       {3, 1, 2, 3, 3, 9, 0}},
      {"the budget itself is within budget",
       {{4, false}, {4.5f, false}, {8, true}},
       {2, 1, 4.5, 4.5, 4.5, 8, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameSummary s = summarize(c.samples, 4.0);
    EXPECT_EQ(s.playFrames, c.expected.playFrames);
    EXPECT_EQ(s.loadFrames, c.expected.loadFrames);
    EXPECT_FLOAT_EQ(s.playMedianMs, c.expected.playMedianMs);
    EXPECT_FLOAT_EQ(s.playP99Ms, c.expected.playP99Ms);
    EXPECT_FLOAT_EQ(s.playMaxMs, c.expected.playMaxMs);
    EXPECT_FLOAT_EQ(s.loadMaxMs, c.expected.loadMaxMs);
    EXPECT_EQ(s.playOverBudget, c.expected.playOverBudget);
  }
}

TEST(FrameSummaryTest, TheLineNamesEveryFigure) {
  FrameSummary s{10, 2, 0.5, 1.25, 3, 7.5, 0};
  EXPECT_EQ(formatSummary(s),
            "frames: play 10 median 0.500 p99 1.250 max 3.000 over-budget 0; scene loads 2 max "
            "7.500");
}

}  // namespace
}  // namespace sky
