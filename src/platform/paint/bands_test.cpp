// A large picture is finished a band of rows at a time over load frames: each band-wise
// operation done band by band, at any split, gives the pixels of doing it whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/paint/draw.h"
#include "platform/paint/layers.h"

namespace sky::art {
namespace {

constexpr int kW = 7, kH = 9;

// Pixels of every kind: clear, opaque and part-covered, in straight colour.
Image sample(std::uint32_t seed) {
  Image img;
  img.width = kW;
  img.height = kH;
  for (int i = 0; i < kW * kH; ++i) {
    std::uint32_t h = (static_cast<std::uint32_t>(i) + seed) * 0x9E3779B1u;
    h ^= h >> 13;
    const std::uint32_t alpha = (i % 5 == 0) ? 0 : (i % 5 == 1) ? 255 : (h & 0xffu);
    img.pixels.push_back((h & 0xffffff00u) | alpha);
  }
  return img;
}

Canvas sampleCanvas() {
  Canvas c(kW, kH);
  fill(c, Path().circle({3.2f, 4.1f}, 3.3f), rgb(0x80c0ff, 0.7f));
  fill(c, Path().poly({{0, 0}, {kW, 0}, {kW, 2.5f}, {0, 3.5f}}), rgb(0xff4020));
  return c;
}

TEST(PictureBands, EachOperationInBandsGivesThePixelsOfDoingItWhole) {
  using Rows = std::function<void(Image&, int, int)>;
  const Image glow = [] {
    Image g = sample(7);
    g.height = 4;
    g.pixels.resize(kW * 4);
    return g;
  }();
  const Image above = sample(3);
  const Canvas canvas = sampleCanvas();
  struct Op {
    const char* what;
    Rows rows;
  };
  const Op ops[] = {
      {"a canvas's pixels", [&](Image& img, int y0, int y1) { canvas.toImageRows(img, y0, y1); }},
      {"a tint", [](Image& img, int y0, int y1) { tint(img, 1, 0.58f, 0.5f, y0, y1); }},
      {"a layer drawn over",
       [&](Image& img, int y0, int y1) { drawOver(img, above, 0, 1, y0, y1); }},
      {"a faded band over the lower rows",
       [&](Image& img, int y0, int y1) { drawOver(img, glow, kH - glow.height, 0.4f, y0, y1); }},
      {"a band above the top edge",
       [&](Image& img, int y0, int y1) { drawOver(img, glow, -2, 0.8f, y0, y1); }},
  };
  const std::vector<std::vector<int>> splits = {{}, {1}, {4}, {8}, {2, 3}, {3, 5, 6}, {0, 9}};
  for (const Op& op : ops) {
    SCOPED_TRACE(op.what);
    Image whole = sample(1);
    op.rows(whole, 0, kH);
    for (const std::vector<int>& split : splits) {
      Image banded = sample(1);
      int from = 0;
      for (int at : split) {
        op.rows(banded, from, at);
        from = at;
      }
      op.rows(banded, from, kH);
      EXPECT_EQ(banded.pixels, whole.pixels) << "split into " << split.size() + 1 << " bands";
    }
  }
  // The whole-picture forms are the same pixels as the band forms over every row.
  Image a = sample(1), b = sample(1);
  drawOver(a, above);
  drawOver(b, above, 0, 1, 0, kH);
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(canvas.toImage().pixels, [&] {
    Image img = sample(1);
    canvas.toImageRows(img, 0, kH);
    return img.pixels;
  }());
}

}  // namespace
}  // namespace sky::art
