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
    std::map<std::string, int> started;     ///< each picture's making begun, once
    std::map<std::string, int> minSteps;    ///< a large piece over at least this many steps
    int handOuts;                           ///< steps that hand out a picture made already
    std::vector<std::string> offered = {};  ///< drawn ahead and offered before the first step
  };
  const Case cases[] = {
      {"a stage's set and its rage looks, the set asked for last",
       {"bg_set_0_glow", "bg_set_0_raging", "bg_set_0"},
       {{"bg_back_0", 1},
        {"bg_mount_0", 1},
        {"rage_backdrop", 1},
        {"bg_set_0", 1},
        {"bg_set_0_glow", 1},
        {"bg_set_0_raging", 1}},
       // The sky's gradient and its pixels in bands of 240 rows, the mountains' layers and
       // pixels, the joins in bands, the backdrop in bands of 120 rows and its pixels.
       {{"bg_back_0", 8},
        {"bg_mount_0", 5},
        {"bg_set_0", 4},
        {"bg_set_0_glow", 4},
        {"bg_set_0_raging", 4},
        {"rage_backdrop", 6}},
       1},
      {"a picture painted whole", {"menu_background"}, {{"menu_background", 1}}, {}, 0},
      {"a set then a small sprite",
       {"bg_set_2", "coin"},
       {{"bg_back_2", 1}, {"bg_mount_2", 1}, {"bg_set_2", 1}, {"coin", 1}},
       {{"bg_back_2", 8}, {"bg_set_2", 4}},
       0},
      {"rage looks made from their set drawn ahead, which is not painted again",
       {"bg_set_1_glow", "bg_set_1_raging"},
       {{"rage_backdrop", 1}, {"bg_set_1_glow", 1}, {"bg_set_1_raging", 1}},
       {{"bg_set_1_glow", 4}},
       0,
       {"bg_set_1", "coin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, int> started, work;  // work: calls that paint or join, per picture
    SpriteSource source{findSprite,
                        [&](std::string_view n) {
                          ++started[std::string(n)];
                          ++work[std::string(n)];
                          return drawSprite(n);
                        },
                        spriteParts,
                        [&](std::string_view n, std::vector<Image> parts) {
                          ++started[std::string(n)];
                          ++work[std::string(n)];
                          return joinSprite(n, std::move(parts));
                        },
                        [&](std::string_view n, std::vector<Image> parts) -> PictureSteps {
                          PictureSteps steps = spriteInSteps(n, std::move(parts));
                          if (!steps) return {};
                          ++started[std::string(n)];
                          return [&work, name = std::string(n), steps] {
                            ++work[name];
                            return steps();
                          };
                        }};
    PicturePieces pieces(source);
    for (const std::string& n : c.asked) pieces.add(n);
    pieces.add(c.asked.front());  // asked again: made once
    for (const std::string& n : c.offered) pieces.offer(n, drawSprite(n));
    std::map<std::string, Image> made;
    int steps = 0;
    auto total = [&work] {
      int n = 0;
      for (const auto& [name, k] : work) n += k;
      return n;
    };
    while (!pieces.empty()) {
      ASSERT_LT(steps, 200) << "never done";
      const int before = total();
      EXPECT_GT(pieces.nextArea(), 0);
      auto done = pieces.step();
      ++steps;
      EXPECT_LE(total() - before, 1) << "step " << steps << " did more than one piece's step";
      if (done) {
        EXPECT_FALSE(made.contains(done->first)) << done->first << " handed out twice";
        made[done->first] = std::move(done->second);
      }
    }
    EXPECT_EQ(steps, total() + c.handOuts);
    EXPECT_EQ(started, c.started);
    for (const auto& [name, least] : c.minSteps) EXPECT_GE(work[name], least) << name;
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
