/*
 * Draws small shapes on small canvases and checks the result against values worked out from the
 * geometry. Most tests paint with fill and then read pixels back, either as float alpha through
 * alphaAt or as packed bytes after toImage. Canvases are local to their test, so no drawing state
 * carries over from one to the next.
 */
#include "platform/paint/draw.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sky::art {
namespace {

// With one opaque shape on a clear canvas, a pixel's alpha is the fraction covered, so the sum is
// the visible area in square pixels.
float coverageSum(const Canvas& c) {
  float sum = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) sum += c.alphaAt(x, y);
  return sum;
}

TEST(ArtDraw, PixelAlignedSquareFillsExactlyItsPixels) {
  Canvas c(10, 10);
  fill(c, Path().poly({{2, 3}, {6, 3}, {6, 8}, {2, 8}}), rgb(0xff0000));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // The bounds are half-open like the pixels: x from 2 to 6 fills columns 2 to 5, with no
      // spill into column 6.
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
      EXPECT_FLOAT_EQ(c.alphaAt(x, y), inside ? 1.0f : 0.0f) << x << "," << y;
    }
}

TEST(ArtDraw, EdgesGetFractionalCoverage) {
  Canvas c(8, 4);
  // Left edge at x = 1.5, right edge at x = 5.25: partial pixels at both ends.
  fill(c, Path().poly({{1.5f, 0}, {5.25f, 0}, {5.25f, 4}, {1.5f, 4}}), rgb(0xffffff));
  // Pixel 1 spans x 1 to 2 and the shape starts at 1.5, which leaves half; pixel 5 is covered only
  // up to 5.25, a quarter.
  EXPECT_NEAR(c.alphaAt(1, 2), 0.5f, 1e-4f);
  EXPECT_NEAR(c.alphaAt(3, 2), 1.0f, 1e-4f);
  EXPECT_NEAR(c.alphaAt(5, 2), 0.25f, 1e-4f);
  EXPECT_EQ(c.alphaAt(6, 2), 0.0f);
}

TEST(ArtDraw, CircleAreaMatchesAndShapesOffCanvasAreClipped) {
  Canvas c(64, 64);
  fill(c, Path().circle({32, 32}, 20), rgb(0xffffff));
  // The area is about 1257, and the 1% allowance leaves room for the circle being flattened to a
  // polygon.
  EXPECT_NEAR(coverageSum(c), kPi * 20 * 20, kPi * 20 * 20 * 0.01f);

  // Half of the disc lies left of the canvas: half the area remains, nothing wraps around.
  Canvas half(64, 64);
  fill(half, Path().circle({0, 32}, 20), rgb(0xffffff));
  EXPECT_NEAR(coverageSum(half), kPi * 20 * 20 / 2, kPi * 20 * 20 * 0.01f);
  // In a row-major buffer, paint at x = -1 of row 33 would land on this pixel.
  EXPECT_EQ(half.alphaAt(63, 32), 0.0f);
}

TEST(ArtDraw, ReversedInnerContourCutsAHole) {
  Canvas c(40, 40);
  Path ring;
  ring.circle({20, 20}, 15);
  // reverseLast flips only the newest contour, so the inner circle has to be added second.
  ring.circle({20, 20}, 8).reverseLast();
  fill(c, ring, rgb(0xffffff));
  EXPECT_EQ(c.alphaAt(20, 20), 0.0f);
  EXPECT_NEAR(c.alphaAt(20, 8), 1.0f, 1e-3f);
}

TEST(ArtDraw, TransformMovesShapesAndGradients) {
  Canvas c(40, 20);
  // Columns 20 and 29 have their centres at t = 0.05 and 0.95 of the shifted gradient, so red is
  // near 13 and 242.
  c.xf = Affine::translate(20, 0);
  fill(c, Path().poly({{0, 0}, {10, 0}, {10, 20}, {0, 20}}),
       Paint::linear({0, 0}, rgb(0x000000), {10, 0}, rgb(0xffffff)));
  EXPECT_EQ(c.alphaAt(5, 10), 0.0f);
  EXPECT_NEAR(c.alphaAt(25, 10), 1.0f, 1e-4f);
  const Image img = c.toImage();
  // The gradient follows the shape: dark at its left edge, light at its right.
  EXPECT_LT(redOf(img.at(20, 10)), 30);
  EXPECT_GT(redOf(img.at(29, 10)), 220);
}

TEST(ArtDraw, BlendModes) {
  Canvas c(20, 10);
  // Blue fills columns 0 to 9 and the second shape 5 to 14, so column 2 tests old paint alone, 7
  // the overlap and 12 new ground.
  fill(c, Path().poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), rgb(0x0000ff));
  const Path wide = Path().poly({{5, 0}, {15, 0}, {15, 10}, {5, 10}});

  Canvas atop = c;
  fill(atop, wide, rgb(0xff0000), Blend::Atop);
  EXPECT_EQ(atop.alphaAt(12, 5), 0.0f) << "atop paints only over existing paint";
  EXPECT_EQ(redOf(atop.toImage().at(7, 5)), 255);

  Canvas behind = c;
  fill(behind, wide, rgb(0xff0000), Blend::Behind);
  EXPECT_EQ(blueOf(behind.toImage().at(7, 5)), 255) << "behind leaves opaque paint alone";
  EXPECT_EQ(redOf(behind.toImage().at(12, 5)), 255);

  Canvas erase = c;
  fill(erase, wide, rgb(0x000000), Blend::Erase);
  EXPECT_EQ(erase.alphaAt(7, 5), 0.0f);
  EXPECT_EQ(erase.alphaAt(2, 5), 1.0f);
}

TEST(ArtDraw, OutlineRingsTheSilhouetteOnly) {
  Canvas c(30, 30);
  fill(c, Path().circle({15, 15}, 6), rgb(0xffffff));
  outline(c, 2.0f, rgb(0x000000));
  const Image img = c.toImage();
  EXPECT_EQ(img.at(15, 15), 0xffffffffu) << "inside stays the fill colour";
  // This pixel's centre is 6.5 from the disc's centre, between the radius 6 and the rim's end at
  // 8; the one checked below is at 9.5.
  EXPECT_EQ(alphaOf(img.at(15, 15 - 7)), 255);  // a pixel into the rim
  EXPECT_EQ(redOf(img.at(15, 15 - 7)), 0);
  EXPECT_EQ(alphaOf(img.at(15, 15 - 10)), 0) << "nothing beyond the rim";
}

TEST(ArtDraw, ImagePacksStraightRgba) {
  Canvas c(2, 1);
  fill(c, Path().poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), rgb(0x336699, 0.5f));
  const Image img = c.toImage();
  ASSERT_EQ(img.pixels.size(), 2u);
  // Colour is not premultiplied in the packed image.
  EXPECT_NEAR(redOf(img.pixels[0]), 0x33, 1);
  EXPECT_NEAR(greenOf(img.pixels[0]), 0x66, 1);
  EXPECT_NEAR(blueOf(img.pixels[0]), 0x99, 1);
  // Half of 255 is 127.5, so either rounding must pass.
  EXPECT_NEAR(alphaOf(img.pixels[0]), 128, 1);
  EXPECT_EQ(img.pixels[1], 0u);
}

TEST(ArtDraw, NoiseIsSeededAndBounded) {
  for (int i = 0; i < 200; ++i) {
    const float x = static_cast<float>(i) * 0.37f;
    const float n = noise2(x, x * 0.5f, 7);
    EXPECT_GE(n, 0.0f);
    EXPECT_LE(n, 1.0f);
    EXPECT_EQ(n, noise2(x, x * 0.5f, 7));
  }
  EXPECT_NE(noise1(3.3f, 1), noise1(3.3f, 2));
  Rng a(5), b(5);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.next(), b.next());
}

}  // namespace
}  // namespace sky::art
