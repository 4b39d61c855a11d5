/*
 * Checks the summary figures, the choice of slow frames and the exact text of both report lines.
 * The summary and formatting tests feed hand-made values, so their results are exact. The
 * FrameMeter test runs on the real clock and therefore uses budgets that decide each case whatever
 * the frames cost.
 */
#include "app/frame_meter.h"

#include <gtest/gtest.h>

namespace sky {
namespace {

// Each case goes through summarize() with a budget of 4.0 ms. Expected values follow the field
// order of FrameSummary: play count, load count, median, p99, play maximum, load maximum, frames
// over budget.
TEST(FrameSummaryTest, PlayFramesAndSceneLoadsAreSummarisedApart) {
  struct Case {
    const char* what;
    std::vector<FrameSample> samples;
    FrameSummary expected;
  };
  // In the odd-count case 1, 5, 2 sort to 1, 2, 5. The median rank is 0.5 * 2 + 0.5 = 1.5, cut to
  // 1, giving 2; the p99 rank is 0.99 * 2 + 0.5 = 2.48, cut to 2, giving 5. Only 5 lies above 4.0.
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

// Scene loads are always kept with their phases; play frames only over the budget; the note is
// made only for a kept frame, and no more frames are kept than asked.
TEST(FrameMeterTest, KeepsSlowFramesWithTheirPhasesAndNotes) {
  struct Case {
    const char* what;
    double budgetMs;
    std::size_t kept;
    std::vector<bool> loads;
    std::vector<std::uint64_t> expectedIndices;
  };
  // Measured CPU time is not negative, so a budget of -1 puts every frame over, while 1e9 ms is
  // out of reach. Expected indices count all recorded frames, kept or not: loads in second and
  // fourth place give 1 and 3.
  const Case cases[] = {
      {"a budget no frame reaches keeps the loads", 1e9, 10, {false, true, false, true}, {1, 3}},
      {"a budget every frame is over keeps all", -1, 10, {false, true, false}, {0, 1, 2}},
      {"no more than asked", -1, 2, {false, false, true, false}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameMeter m;
    m.recording = true;
    m.budgetMs = c.budgetMs;
    m.slowFramesKept = c.kept;
    int notes = 0;
    for (bool load : c.loads) {
      m.begin();
      m.mark(FramePhase::Events);
      m.mark(FramePhase::Steps);
      // The counter rises inside the callback, so it shows how often end() really asked for a
      // note.
      m.end(load, [&] { return "note " + std::to_string(++notes); });
    }
    EXPECT_EQ(m.samples().size(), c.loads.size());
    // ASSERT rather than EXPECT: the loop below indexes slowFrames() by the expected count and
    // must not run past its end.
    ASSERT_EQ(m.slowFrames().size(), c.expectedIndices.size());
    EXPECT_EQ(notes, static_cast<int>(c.expectedIndices.size()));
    for (std::size_t i = 0; i < c.expectedIndices.size(); ++i) {
      const SlowFrame& f = m.slowFrames()[i];
      EXPECT_EQ(f.index, c.expectedIndices[i]);
      EXPECT_EQ(f.sample.sceneLoad, c.loads[f.index]);
      // Notes are numbered by kept frame, not by frame index: the kept frames 1 and 3 carry "note
      // 1" and "note 2".
      EXPECT_EQ(f.note, "note " + std::to_string(i + 1));
      // The phases share out the frame's time (draw and present were not marked).
      EXPECT_LE(f.phaseMs[0] + f.phaseMs[1], f.sample.cpuMs + 1e-3f);
      // begin() clears the phases, so an unmarked phase is exactly zero, even after earlier
      // frames.
      EXPECT_EQ(f.phaseMs[2], 0);
      EXPECT_EQ(f.phaseMs[3], 0);
    }
  }
}

TEST(FrameMeterTest, ASlowFrameLineNamesItsPhasesAndNote) {
  SlowFrame f{12, {5.5f, true}, {0.25f, 2, 3, 0.25f}, "Stage2 texts 3"};
  EXPECT_EQ(formatSlowFrame(f),
            "frame 12 load 5.500 ms: events 0.250 steps 2.000 draw 3.000 present 0.250; Stage2 "
            "texts 3");
  // With an empty note the "; " separator must vanish too.
  f.note.clear();
  f.sample.sceneLoad = false;
  EXPECT_EQ(formatSlowFrame(f),
            "frame 12 play 5.500 ms: events 0.250 steps 2.000 draw 3.000 present 0.250");
}

}  // namespace
}  // namespace sky
