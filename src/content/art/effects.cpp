// Pickups and effects: the coin, blood, rage flames and the small particles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/art/painters.h"

namespace sky::art {
namespace {

// Draws pickup and effect pictures into a canvas the caller has already sized. Some painters stack
// filled shapes from back to front, with star and flameTongue building the outlines; the rage
// bands and the trail work out an alpha per pixel and plot it, and the smoke does both. No state
// is shared between the painters, so what a picture shows depends on the canvas size and, for the
// flame, the frame number. The coin, spark and smoke scale with the canvas width, while the blood
// splash is laid out in fixed pixels.
float w(const Canvas& c) {
  return static_cast<float>(c.width);
}
float h(const Canvas& c) {
  return static_cast<float>(c.height);
}

// Walks twice the number of points round the centre, swapping between the outer and inner radius.
// Angles start straight up and run clockwise because y grows downwards: five points give a corner
// every 36 degrees, the first one a tip when rotation is 0.
Path star(Pt centre, float outer, float inner, int points, float rotation) {
  std::vector<Pt> pts;
  for (int i = 0; i < points * 2; ++i) {
    const float r = (i % 2) ? inner : outer;
    const float a = rotation + kPi * static_cast<float>(i) / static_cast<float>(points);
    pts.push_back({centre.x + r * std::sin(a), centre.y - r * std::cos(a)});
  }
  Path p;
  p.poly(pts);
  return p;
}

// One tongue of fire rising from (x, base): t runs base to tip.
Path flameTongue(float x, float base, float height, float width, float sway, float phase) {
  const int n = 24;
  std::vector<Pt> left, right;
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    // The power term closes the tongue to zero width at the tip. The sine adds a belly that is
    // widest near t = 0.19; its argument stops at 1 from t = 0.5 on, since past that the sine
    // would turn negative and pinch the upper half.
    const float half = width * std::pow(1 - t, 0.8f) *
                       (0.55f + 0.45f * std::sin(kPi * std::min(1.0f, t * 1.6f + 0.2f)));
    // The sideways drift grows with t, so the foot stays put while the tip swings.
    const float off = sway * width * std::sin(phase + t * 3.2f) * std::pow(t, 1.4f);
    const float y = base - height * t;
    left.push_back({x + off - half, y});
    right.push_back({x + off + half, y});
  }
  // The outline must run in one direction: up the left side, down the reversed right side, then
  // right to left under the base. Any other order makes the polygon cross itself.
  std::vector<Pt> pts(left.begin(), left.end());
  pts.insert(pts.end(), right.rbegin(), right.rend());
  // Rounded bottom.
  for (int i = 1; i < 8; ++i) {
    const float a = kPi * static_cast<float>(i) / 8.0f;
    pts.push_back({x + width * std::cos(a), base + width * 0.45f * std::sin(a)});
  }
  Path p;
  p.poly(pts);
  return p;
}

}  // namespace

void paintCoin(Canvas& c) {
  const float r = w(c) * 0.5f - 2.0f;
  const Pt o{w(c) / 2, h(c) / 2};
  const Rgba light = rgb(0xfff3a6), gold = rgb(0xf5bd2e), deep = rgb(0xc0760f);
  fill(c, Path().circle(o, r), Paint::linear(o + Pt{-r, -r}, light, o + Pt{r, r}, deep));
  // Sunken face: the shading flips inside the rim.
  fill(c, Path().circle(o, r * 0.78f),
       Paint::linear(o + Pt{-r, -r}, rgb(0xd8921a), o + Pt{r, r}, gold));
  // Slightly smaller than the sunken disc, so a ring of its flipped shading stays visible: 0.06 r,
  // about 1 px on a 40 px coin.
  fill(c, Path().circle(o + Pt{0, r * 0.02f}, r * 0.72f),
       Paint::radial(o + Pt{-r * 0.3f, -r * 0.3f}, r, lighten(gold, 0.3f), gold));
  // The star's shadow: the same star moved down and right, drawn first so the bright one covers
  // all but its edge.
  fill(c, star(o + Pt{r * 0.04f, r * 0.06f}, r * 0.46f, r * 0.2f, 5, 0),
       withAlpha(rgb(0x9a5a08), 0.8f));
  fill(c, star(o, r * 0.46f, r * 0.2f, 5, 0),
       Paint::linear(o + Pt{0, -r * 0.5f}, rgb(0xfffbe0), o + Pt{0, r * 0.5f}, rgb(0xffd34a)));
  // Shine.
  std::vector<Pt> arc = arcPoints(o, r * 0.88f, r * 0.88f, deg(200), deg(250));
  // 200 to 250 degrees is the upper left with y down, the side the gradients are lit from; 0.88 r
  // sits on the raised rim. The minimum width keeps the line visible on tiny coins.
  stroke(c, arc, std::max(1.2f, r * 0.09f), withAlpha(rgb(0xffffff), 0.85f), Blend::Atop);
  outline(c, std::max(1.2f, r * 0.07f), rgb(0x5e3406));
}

void paintBloodSplash(Canvas& c) {
  const Pt o{w(c) / 2, h(c) / 2};
  const Rgba red = rgb(0xc8102e), dark = rgb(0x6e0616);
  // The fixed seed gives the same splash on each draw. The droplets take their numbers in
  // sequence, so adding or moving a uniform call reshapes the ones after it.
  Rng rng(31);
  // Droplets flung outward, each a streak with a round head.
  for (int i = 0; i < 11; ++i) {
    // Droplets sit 0.57 rad apart and stray by 0.2 at most, so neighbours never swap places. The
    // farthest reach is 40 + 5.5 px, inside the 48 px half width of the 96 px sprite.
    const float a = 2 * kPi * static_cast<float>(i) / 11.0f + rng.uniform(-0.2f, 0.2f);
    const float dist = rng.uniform(20, 40);
    const float size = rng.uniform(2.5f, 5.5f);
    const Pt dir{std::cos(a), std::sin(a)};
    const Pt head = o + dir * dist;
    strokeLine(c, o + dir * (dist * 0.45f), head, size * 1.1f, dark);
    fill(c, Path().circle(head, size), Paint::radial(head + Pt{-1, -1}, size * 1.4f, red, dark));
  }
  std::vector<Pt> blob;
  for (int i = 0; i < 40; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 40.0f;
    // Every fifth of the 40 corners is pushed out by 6 px, which gives eight spikes on top of the
    // noise.
    const float r =
        15 + 9 * fbm1(static_cast<float>(i) * 0.35f, 5, 3) + ((i % 5 == 0) ? 6.0f : 0.0f);
    blob.push_back(o + Pt{std::cos(a), std::sin(a)} * r);
  }
  fill(c, Path().poly(blob), Paint::radial(o + Pt{-5, -6}, 26, rgb(0xe8283f), dark));
  fill(c, Path().ellipse(o + Pt{-6, -7}, 6, 3.5f, deg(-30)), withAlpha(rgb(0xff8a96), 0.7f),
       Blend::Atop);
}

void paintFlame(Canvas& c, int frame) {
  const float W = w(c), H = h(c);
  // Leaves room for the rounded bottoms: the widest tongue dips 0.45 * 38.4, about 17 px, below
  // the base on a 192 px canvas.
  const float base = H - 26;
  // A quarter turn per frame, so frames 0 to 3 make one cycle and frame 4 would equal frame 0.
  const float phase = static_cast<float>(frame) * kPi / 2;
  struct Tongue {
    float x, height, width, sway;
  };
  const Tongue tongues[5] = {
      {W * 0.5f, H * 0.78f, W * 0.2f, 0.5f},   {W * 0.3f, H * 0.5f, W * 0.15f, -0.6f},
      {W * 0.7f, H * 0.55f, W * 0.15f, 0.6f},  {W * 0.16f, H * 0.3f, W * 0.1f, 0.7f},
      {W * 0.84f, H * 0.32f, W * 0.1f, -0.7f},
  };
  const Rgba layers[4] = {rgb(0xe8301a, 0.95f), rgb(0xff7a1c), rgb(0xffc83a), rgb(0xfff4c8)};
  const float scale[4] = {1.0f, 0.78f, 0.56f, 0.32f};
  glow(c, {W / 2, base}, W * 0.55f, rgb(0xff5a10, 0.7f), 1.6f);
  // Layers are the outer loop so that the hot colours of all tongues lie over the cooler ones;
  // with the loops swapped, a later tongue's red would cover its neighbour's core.
  for (int layer = 0; layer < 4; ++layer) {
    for (int i = 0; i < 5; ++i) {
      const Tongue& t = tongues[i];
      const float flicker = 0.85f + 0.15f * std::sin(phase + static_cast<float>(i) * 1.7f);
      // Height shrinks less than width from layer to layer: the innermost has 0.32 of the width
      // but 0.35 + 0.65 * 0.32, about 0.56, of the height, which makes a slim core.
      const float hgt = t.height * flicker * (0.35f + 0.65f * scale[layer]);
      fill(c,
           flameTongue(t.x, base, hgt, t.width * scale[layer], t.sway,
                       phase + static_cast<float>(i)),
           layers[layer]);
    }
  }
}

void paintFireParticle(Canvas& c) {
  const Stop stops[] = {{0.0f, rgb(0xffffff)},
                        {0.22f, rgb(0xfff0a0)},
                        {0.5f, rgb(0xff8a1c, 0.8f)},
                        {1.0f, rgb(0xe0200a, 0.0f)}};
  radialGradient(c, {w(c) / 2, h(c) / 2}, w(c) / 2, stops);
}

void paintSmokePuff(Canvas& c) {
  // Lobes are laid out on a 64 unit grid and scaled to the canvas.
  const float s = w(c) / 64.0f;
  const Pt lobes[5] = {{32, 36}, {20, 38}, {44, 38}, {26, 26}, {40, 27}};
  const float radii[5] = {16, 11, 12, 12, 11};
  for (int i = 0; i < 5; ++i) {
    const Pt p = lobes[i] * s;
    fill(c, Path().circle(p, radii[i] * s),
         Paint::radial(p + Pt{-4 * s, -5 * s}, radii[i] * s * 1.5f, rgb(0xf4f4f8), rgb(0xa4a8b8)));
  }
  // Soft edge: fade the outer ring away.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / w(c) - 0.5f;
      const float dy = (static_cast<float>(y) + 0.5f) / h(c) - 0.52f;
      // 1 at half the canvas width from a centre set slightly low. The outer edge of the left lobe
      // lies near 0.75, so about half of it is kept.
      const float d = std::sqrt(dx * dx + dy * dy) * 2;
      const float keep = 1 - smoothstep(0.55f, 0.95f, d);
      if (keep < 1) plot(c, x, y, rgb(0, 1), 1 - keep, Blend::Erase);
    }
}

void paintSpark(Canvas& c) {
  const Pt o{w(c) / 2, h(c) / 2};
  const float r = w(c) / 2;
  glow(c, o, r, rgb(0xffe27a, 0.8f), 2.5f);
  fill(c, star(o, r * 0.95f, r * 0.16f, 4, 0), rgb(0xfffbe8));
  // The shorter second star is turned by 45 degrees, so its points fall between the long ones.
  fill(c, star(o, r * 0.5f, r * 0.12f, 4, kPi / 4), rgb(0xfff2b0));
  fill(c, Path().circle(o, r * 0.14f), rgb(0xffffff));
}

// The rage glow rises from the flames along the bottom of the screen: a band over the lower
// 40 % only (a whole-screen overlay cost a full screen of blending every frame of a streak).
namespace {

void rageBackdropRows(Canvas& c, int y0, int y1) {
  const Stop colour[] = {{0.0f, rgb(0xa8160e)}, {0.5f, rgb(0xd83a12)}, {1.0f, rgb(0xff7a1a)}};
  for (int y = std::max(0, y0); y < std::min(c.height, y1); ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / h(c);  // 0 at the band's top, 1 at the bottom
    const Rgba col = gradientAt(colour, v);
    for (int x = 0; x < c.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / w(c);
      const float side = std::pow(std::fabs(u - 0.5f) * 2, 2.5f) * v;
      const float rise = std::pow(v, 2.2f);
      const float a = std::min(1.0f, 1.05f * std::max(rise, 0.8f * side) +
                                         0.1f * std::fabs(std::sin(u * 9 + v * 4)) * rise);
      if (y == c.height - 1 || a >= 0.999f)
        plot(c, x, y, withAlpha(col, 1.0f));
      else if (a > 0.004f)
        plot(c, x, y, withAlpha(col, a));
    }
  }
}

}  // namespace

PaintSteps rageBackdropSteps(int height) {
  PaintSteps steps;
  for (int y = 0; y < height; y += kBandRows / 2)
    steps.push_back([y](Canvas& c) { rageBackdropRows(c, y, y + kBandRows / 2); });
  return steps;
}

void paintRageBackdrop(Canvas& c) {
  rageBackdropRows(c, 0, c.height);
}

// Its dark red edge along the top of the screen.
void paintRageBackdropTop(Canvas& c) {
  for (int y = 0; y < c.height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / h(c);  // 0 at the screen's top edge
    // The formula alone would give about 0.99 in the first row of a 96 px band, so that row is set
    // to 1.
    const float a = y == 0 ? 1.0f : std::pow(1 - v, 2.5f);
    if (a > 0.004f)
      for (int x = 0; x < c.width; ++x) plot(c, x, y, rgb(0x4a0610, a));
  }
}

void paintTrail(Canvas& c) {
  for (int y = 0; y < c.height; ++y) {
    // Reaches exactly 0 in the last row, so the tail ends without an edge. The canvas needs at
    // least two rows, as the divisor is the height minus one.
    const float along = 1 - static_cast<float>(y) / (h(c) - 1);  // 1 at the head (top)
    for (int x = 0; x < c.width; ++x) {
      const float across = 1 - std::fabs((static_cast<float>(x) + 0.5f) / w(c) * 2 - 1);
      // The 1.25 gain is capped at 1, which makes a flat core instead of a thin ridge: four
      // columns of a 32 px trail.
      const float a = std::min(1.0f, std::pow(across, 1.6f) * 1.25f) * std::pow(along, 1.3f);
      if (a > 0) plot(c, x, y, rgb(0xffffff, a));
    }
  }
}

}  // namespace sky::art
