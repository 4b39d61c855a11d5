// The load frames' piece-by-piece making of the catalogue's pictures (the browser build's path):
// the same pixels as drawing each whole, every part painted once, at most one piece a step.
#include "platform/render/picture_pieces.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/art/sprites.h"

namespace sky::art {
namespace {

TEST(PicturePiecesTest, CataloguePicturesMadePieceByPieceAreTheWholeOnesPaintingEachPartOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> asked;
    std::map<std::string, int> painted;  ///< each painter run, once
    int steps;
  };
  const Case cases[] = {
      {"a stage's set and its rage looks, the set asked for last",
       {"bg_set_0_glow", "bg_set_0_raging", "bg_set_0"},
       {{"bg_back_0", 1}, {"bg_mount_0", 1}, {"rage_backdrop", 1}},
       // sky, mountains, set, backdrop, glow, raging, the set handed out
       7},
      {"a picture painted whole", {"menu_background"}, {{"menu_background", 1}}, 1},
      {"a set then a small sprite",
       {"bg_set_2", "coin"},
       {{"bg_back_2", 1}, {"bg_mount_2", 1}, {"coin", 1}},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int> painted;
    SpriteSource source{findSprite,
                        [&painted](std::string_view n) {
                          ++painted[std::string(n)];
                          return drawSprite(n);
                        },
                        spriteParts, joinSprite};
    PicturePieces pieces(source);
    for (const std::string& n : c.asked) pieces.add(n);
    pieces.add(c.asked.front());  // asked again: made once
    std::map<std::string, Image> made;
    int steps = 0;
    while (!pieces.empty()) {
      ASSERT_LT(steps, 20) << "never done";
      int paintedBefore = 0;
      for (const auto& [n, k] : painted) paintedBefore += k;
      EXPECT_GT(pieces.nextArea(), 0);
      auto done = pieces.step();
      ++steps;
      int paintedAfter = 0;
      for (const auto& [n, k] : painted) paintedAfter += k;
      EXPECT_LE(paintedAfter - paintedBefore, 1) << "step " << steps << " painted more than one";
      if (done) {
        EXPECT_FALSE(made.contains(done->first)) << done->first << " handed out twice";
        made[done->first] = std::move(done->second);
      }
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(painted, c.painted);
    ASSERT_EQ(made.size(), c.asked.size());
    for (const std::string& n : c.asked) {
      const Image whole = drawSprite(n);
      ASSERT_FALSE(whole.empty()) << n;
      EXPECT_EQ(made[n].width, whole.width) << n;
      EXPECT_EQ(made[n].height, whole.height) << n;
      EXPECT_TRUE(made[n].pixels == whole.pixels) << n << ": not the picture drawn whole";
    }
  }
}

}  // namespace
}  // namespace sky::art
