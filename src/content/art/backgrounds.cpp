// The painters of night skies and mountain ranges, which a background set's recipe
// (backgrounds/set<N>.json) puts together, plus the menu backdrop. The back layer is opaque; the
// mountain layer is clear above the ridges so it can sit on any sky.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/art/background_recipe.h"
#include "content/art/painters.h"

namespace sky::art {
namespace {

float fw(const Canvas& c) {
  return static_cast<float>(c.width);
}
float fh(const Canvas& c) {
  return static_cast<float>(c.height);
}

// Opaque vertical gradient with the moon's halo, in one pass, plus a little hashed noise so dark
// skies do not band on phones.
void skyGradient(Canvas& c, std::span<const Stop> stops, Pt moon, float moonR, Rgba halo,
                 int y0 = 0, int y1 = 1 << 30) {
  // A 64x64 tile of hashed offsets of +-0.8 of a step.
  static const std::vector<float> dither = [] {
    std::vector<float> d(64 * 64);
    for (std::uint32_t i = 0; i < d.size(); ++i) {
      std::uint32_t h = i * 0x9E3779B1u;
      h ^= h >> 15;
      h *= 0x2C1B3C6Du;
      h ^= h >> 12;
      d[i] = (static_cast<float>(h & 0xffff) / 65535.0f - 0.5f) * (1.6f / 255.0f);
    }
    return d;
  }();
  // Halo falloffs in squared distance: no square root per pixel.
  const float wide2 = moonR * moonR * 16.0f, near2 = moonR * moonR * 3.6f;
  const float wideA = halo.a * 0.6f;
  for (int y = std::max(0, y0); y < std::min(c.height, y1); ++y) {
    const Rgba base = gradientAt(stops, (static_cast<float>(y) + 0.5f) / fh(c));
    const float dy = static_cast<float>(y) + 0.5f - moon.y;
    float* row = &c.px[static_cast<std::size_t>(y) * c.width * 4];
    for (int x = 0; x < c.width; ++x) {
      Rgba col = base;
      const float dx = static_cast<float>(x) + 0.5f - moon.x;
      const float d2 = dx * dx + dy * dy;
      if (d2 < wide2) {
        const float k = 1 - d2 / wide2;
        col = mix(col, halo, wideA * k * k * k);
        if (d2 < near2) {
          const float q = 1 - d2 / near2;
          const float add = halo.a * q * q * q;
          col.r += halo.r * add;
          col.g += halo.g * add;
          col.b += halo.b * add;
        }
      }
      const float n =
          dither[(static_cast<std::size_t>(y & 63) << 6) | static_cast<std::size_t>(x & 63)];
      row[x * 4 + 0] = std::clamp(col.r + n, 0.0f, 1.0f);
      row[x * 4 + 1] = std::clamp(col.g + n, 0.0f, 1.0f);
      row[x * 4 + 2] = std::clamp(col.b + n, 0.0f, 1.0f);
      row[x * 4 + 3] = 1.0f;
    }
  }
}

// Scatters stars over the upper part of the canvas, down to depth times its height. The same
// count, seed and canvas size give the same stars.
void paintStars(Canvas& c, int count, std::uint64_t seed, float depth) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const float x = rng.uniform(0, fw(c));
    // The power of 1.5 crowds stars towards the top: a draw of 0.5 lands at about 0.35 of the
    // depth instead of halfway.
    const float y = fh(c) * depth * std::pow(rng.uniform(0, 1), 1.5f);
    // Stars fade with y, down to 40 percent of their drawn brightness at the lower limit, so they
    // thin out towards the horizon.
    const float bright = rng.uniform(0.35f, 1.0f) * (1 - 0.6f * y / (fh(c) * depth));
    // Every third star is warm, the others bluish.
    const Rgba tint = mix(rgb(0xffffff), (i % 3) ? rgb(0xcfe0ff) : rgb(0xfff0c8), 0.6f);
    // One star in 17 gets the glint, the first included: 200 stars give 12 of them.
    if (i % 17 == 0) {
      // A bright star with a soft cross glint.
      glow(c, {x, y}, 7, withAlpha(tint, 0.55f * bright), 2.5f);
      strokeLine(c, {x - 6, y}, {x + 6, y}, 0.9f, withAlpha(tint, 0.7f * bright), Blend::Add);
      strokeLine(c, {x, y - 6}, {x, y + 6}, 0.9f, withAlpha(tint, 0.7f * bright), Blend::Add);
      fill(c, Path().circle({x, y}, 1.4f), withAlpha(rgb(0xffffff), bright));
    } else {
      // Drawn for plain stars only, so changing the 17 above also moves the stars that follow.
      const float r = rng.uniform(0.45f, 1.15f);
      fill(c, Path().circle({x, y}, r), withAlpha(tint, bright));
    }
  }
}

void paintMoonDisc(Canvas& c, const SkyLook& s, std::uint64_t seed);

void paintMoon(Canvas& c, const SkyLook& s, std::uint64_t seed) {
  const Pt m = s.moon;
  const float r = s.moonR;
  // The disc is painted on its own layer so its shading cannot spill onto the sky.
  const int ox = static_cast<int>(m.x - r) - 4, oy = static_cast<int>(m.y - r) - 4;
  // Leaves a few pixels around the disc. With the moon at (400, 200) and radius 54 the layer
  // starts at x 342 and is 118 wide, so it ends at 460, while the disc covers 346 to 454.
  Canvas disc(static_cast<int>(2 * r) + 10, static_cast<int>(2 * r) + 10);
  // Lets paintMoonDisc draw in sky coordinates; compose then puts the layer back at the same
  // offset.
  disc.xf = Affine::translate(static_cast<float>(-ox), static_cast<float>(-oy));
  paintMoonDisc(disc, s, seed);
  compose(c, disc, ox, oy);
}

// Paints either a crescent, built as one outline from two arcs, or a full disc with craters. It
// expects a layer of its own, since the last shade of the full disc is blended onto what is
// already painted there.
void paintMoonDisc(Canvas& c, const SkyLook& s, std::uint64_t seed) {
  const Pt m = s.moon;
  const float r = s.moonR;
  if (s.crescent) {
    // The lit sliver: moon disc minus a disc shifted towards the upper right.
    const Pt cut = m + Pt{r * 0.42f, -r * 0.28f};
    // The cutting circle is 0.92 r wide and its centre lies about 0.5 r away, so the sliver is
    // about 0.585 r thick at its widest, on the lower left.
    const float cr = r * 0.92f;
    std::vector<Pt> pts;
    for (int i = 0; i < 96; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 96.0f;
      const Pt p = m + Pt{std::cos(a), std::sin(a)} * r;
      // Keeps the points of the moon's rim that the cut leaves standing: the outer arc.
      if (std::hypot(p.x - cut.x, p.y - cut.y) > cr) pts.push_back(p);
    }
    // Walk the cut circle back inside the moon.
    std::vector<Pt> inner;
    for (int i = 0; i < 96; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 96.0f;
      const Pt p = cut + Pt{std::cos(a), std::sin(a)} * cr;
      if (std::hypot(p.x - m.x, p.y - m.y) < r) inner.push_back(p);
    }
    // Order both arcs around the sliver: sort outer by angle from the cut centre.
    auto angleFrom = [](Pt o, Pt p) { return std::atan2(p.y - o.y, p.x - o.x); };
    // The direction from the cut's centre to the moon's, which is the middle of the sliver.
    // Measuring angles from here puts the jump between -pi and pi on the far side, where there are
    // no sliver points, so sorting cannot tear an arc apart.
    const float away = angleFrom(cut, m);
    auto rel = [&](Pt p) {
      // The difference of two atan2 results can be up to a full turn out, so it is brought back to
      // -pi to pi.
      float a = angleFrom(cut, p) - away;
      while (a < -kPi) a += 2 * kPi;
      while (a > kPi) a -= 2 * kPi;
      return a;
    };
    // The outer arc is ordered one way and the inner one the other way, so joining them walks once
    // round the sliver. The same order for both would make the outline cross itself.
    std::sort(pts.begin(), pts.end(), [&](Pt a, Pt b) { return rel(a) < rel(b); });
    std::sort(inner.begin(), inner.end(), [&](Pt a, Pt b) { return rel(a) > rel(b); });
    pts.insert(pts.end(), inner.begin(), inner.end());
    fill(c, Path().poly(pts),
         Paint::linear(m + Pt{-r, 0}, s.moonLight, m + Pt{r * 0.3f, 0}, s.moonDark));
    return;
  }
  fill(c, Path().circle(m, r),
       Paint::radial(m + Pt{-r * 0.3f, -r * 0.3f}, r * 1.5f, s.moonLight, s.moonDark));
  Rng rng(seed);
  for (int i = 0; i < 7; ++i) {
    // The limits keep craters on the disc: a distance of 0.7 r, a radius of 0.2 r and the shifted
    // rim together reach about 0.95 r.
    const float a = rng.uniform(0, 2 * kPi), d = rng.uniform(0.1f, 0.7f) * r;
    const float cr = rng.uniform(0.08f, 0.2f) * r;
    const Pt p = m + Pt{std::cos(a), std::sin(a)} * d;
    // Lit from the upper left: shadowed rim up there, a faint bright rim lower right.
    fill(c, Path().circle(p + Pt{cr * 0.12f, cr * 0.12f}, cr * 1.08f),
         withAlpha(s.moonLight, 0.25f));
    // Covers most of the lighter circle just painted, which is a little larger and shifted, so
    // that a bright rim is left at the lower right.
    fill(c, Path().circle(p, cr), withAlpha(darken(s.moonDark, 0.1f), 0.4f));
  }
  // Soft terminator shade towards the lower right.
  fill(c, Path().circle(m, r + 1),
       Paint::radial(m + Pt{-r * 0.45f, -r * 0.45f}, r * 1.9f, withAlpha(s.moonDark, 0.0f),
                     withAlpha(s.moonDark, 0.6f)),
       Blend::Atop);
}

// A long thin cloud made of overlapping soft ellipses, lit on top.
void paintCloud(Canvas& c, Pt at, float len, Rgba lit, Rgba dark, std::uint64_t seed) {
  Rng rng(seed);
  const int puffs = 7;
  for (int i = 0; i < puffs; ++i) {
    // Runs from -0.5 to 0.5 along the cloud.
    const float t = static_cast<float>(i) / (puffs - 1) - 0.5f;
    const float rx = len * rng.uniform(0.16f, 0.26f);
    // Puffs get flatter towards the ends, down to half height. For a length of 200, rx is 32 to 52
    // and the middle puff's ry is about 7 to 17.
    const float ry = rx * rng.uniform(0.22f, 0.32f) * (1 - std::fabs(t));
    const Pt p = at + Pt{t * len * 0.8f, rng.uniform(-4, 4) - ry * 0.2f};
    fill(c, Path().ellipse(p, rx, ry + 2),
         Paint::linear(p + Pt{0, -ry}, lit, p + Pt{0, ry}, withAlpha(dark, dark.a * 0.6f)));
  }
}

// Curtains [first, last) of the two, so a step may paint one.
void paintAurora(Canvas& c, int first = 0, int last = 2) {
  struct Curtain {
    float base, amp, height, freq, phase;
    std::uint32_t seed;
    float strength;
  };
  const Curtain curtains[2] = {{340, 70, 190, 0.010f, 0.8f, 11, 0.9f},
                               {470, 40, 120, 0.016f, 2.4f, 23, 0.6f}};
  const Stop hue[] = {
      {0.0f, rgb(0x4dffa8)}, {0.35f, rgb(0x2ee6c8)}, {0.7f, rgb(0x4a8cff)}, {1.0f, rgb(0xa060ff)}};
  // Colour by height above the curtain's foot, tabulated per pixel row of height.
  for (int i = std::max(0, first); i < std::min(2, last); ++i) {
    const Curtain& k = curtains[i];
    const int reach = static_cast<int>(k.height * 5.0f);
    std::vector<Rgba> hueAt(static_cast<std::size_t>(reach) + 1);
    for (int d = 0; d <= reach; ++d)
      hueAt[static_cast<std::size_t>(d)] =
          gradientAt(hue, std::min(1.0f, static_cast<float>(d) / (k.height * 1.5f)));
    const float stepUp = std::exp(1.0f / k.height);  // fade per row, walking down towards the foot
    for (int x = 0; x < c.width; ++x) {
      const float fx = static_cast<float>(x);
      // A ragged foot: broad waves plus small folds.
      const float y0 = k.base + k.amp * std::sin(fx * k.freq + k.phase) +
                       50 * (fbm1(fx * 0.006f, k.seed, 3) - 0.5f) +
                       14 * std::sin(fx * 0.05f + 3 * fbm1(fx * 0.02f, k.seed + 5, 2));
      // Streaky rays, and long stretches where the curtain thins out so it never reads as a
      // horizon.
      const float along =
          0.12f + 0.88f * smoothstep(0.32f, 0.68f, fbm1(fx * 0.005f, k.seed + 3, 2));
      const float rays = std::pow(0.35f + 0.65f * fbm1(fx * 0.09f, k.seed + 7, 3), 2.0f) *
                         k.strength * 0.75f * along;
      // Start where the light first becomes visible.
      const float visible = rays > 0.003f ? k.height * std::log(rays / 0.003f) : 0.0f;
      const int top =
          std::max(0, static_cast<int>(y0 - std::min(visible, static_cast<float>(reach))));
      const int foot = std::min(c.height, static_cast<int>(y0) + 1);
      float up = std::exp(-(y0 - static_cast<float>(top)) / k.height);
      for (int y = top; y < foot; ++y, up *= stepUp) {
        const float a = std::min(1.0f, up * rays);
        const int d = std::clamp(static_cast<int>(y0 - static_cast<float>(y)), 0, reach);
        const Rgba& col = hueAt[static_cast<std::size_t>(d)];
        float* px = &c.px[(static_cast<std::size_t>(y) * c.width + x) * 4];
        px[0] = std::min(1.0f, px[0] + col.r * a);
        px[1] = std::min(1.0f, px[1] + col.g * a);
        px[2] = std::min(1.0f, px[2] + col.b * a);
      }
      // Below the foot the light dies off quickly.
      for (int y = foot; y < std::min(c.height, foot + 240); ++y) {
        const float a =
            std::min(1.0f, rays * 0.7f * std::exp((y0 - static_cast<float>(y)) / 70.0f));
        if (a < 0.003f) break;
        plot(c, x, y, withAlpha(hueAt[0], a), 1.0f, Blend::Add);
      }
    }
  }
}

// One ridge line and its colours. Rows count downwards, so base is the lowest the crest can sink
// to and amp how far it may rise above it. peakiness blends from rolling (0) to sharp (1). Callers
// fill the fields by position.
struct Ridge {
  float base, amp, freq, peakiness;
  std::uint32_t seed;
  Rgba top, bottom, lit;
  float snowLine = -1;  // rows above this are snow-capped
};

// Ridged noise: folded octaves give sharp crests and soft valleys.
float ridged(float x, std::uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Folding the noise at 0.5 makes a crease there: n is 1 where the noise crosses 0.5 and falls
    // off on both sides.
    const float n = 1 - std::fabs(2 * noise1(x, seed + static_cast<std::uint32_t>(o) * 7919u) - 1);
    sum += amp * n * n;
    // The weights are summed too, so dividing by norm keeps the result in the same range for any
    // number of octaves above zero.
    norm += amp;
    amp *= 0.45f;
    x *= 2.1f;
  }
  return sum / norm;
}

// Returns a row, so a smaller value is a higher crest. The two noises use different seeds, which
// keeps the sharp crests from simply following the smooth ones.
float ridgeHeight(const Ridge& r, float x) {
  const float smooth = fbm1(x * r.freq, r.seed, 3);
  const float sharp = ridged(x * r.freq * 1.3f, r.seed + 99, 3);
  return r.base - r.amp * ((1 - r.peakiness) * smooth + r.peakiness * sharp);
}

// Fills under the ridge line, lighting slopes that face the moon (moonSide -1 left, +1 right).
void paintRidge(Canvas& c, const Ridge& r, float moonSide, std::vector<float>* heights = nullptr) {
  constexpr int kReach = 6;  // slope measured over +-6 px so faces light as a whole
  // Six extra columns on either side, so the slope at the first and last pixel can be measured
  // like all the others.
  std::vector<float> hgt(static_cast<std::size_t>(c.width) + 2 * kReach);
  for (int x = -kReach; x < c.width + kReach; ++x)
    hgt[static_cast<std::size_t>(x + kReach)] = ridgeHeight(r, static_cast<float>(x) + 0.5f);
  const Rgba snow = rgb(0xe6f4f6), snowLit = rgb(0xffffff), snowShade = rgb(0x8fb0c0);
  for (int x = 0; x < c.width; ++x) {
    const float y0 = hgt[static_cast<std::size_t>(x + kReach)];
    // Because of the margin, index x is screen column x - 6 and x + 12 is x + 6. A positive slope
    // means that the ground drops to the right and so faces right: from row 300 to row 312 the
    // slope is 1.
    const float slope =
        (hgt[static_cast<std::size_t>(x + 2 * kReach)] - hgt[static_cast<std::size_t>(x)]) /
        (2.0f * kReach);
    const float light = std::clamp(slope * moonSide * 1.1f, -1.0f, 1.0f);
    // Two sine waves of different length keep the lower edge of the snow from being a straight
    // line.
    const float snowEdge = r.snowLine + 14 * std::sin(static_cast<float>(x) * 0.21f) +
                           10 * std::sin(static_cast<float>(x) * 0.057f);
    const int start = std::max(0, static_cast<int>(std::floor(y0)));
    const float span = fh(c) - y0 + 1;
    for (int y = start; y < c.height; ++y) {
      const float fy = static_cast<float>(y);
      const float depth = fy - y0;
      // Softens the crest by a pixel: with y0 at 300.25, row 300 is covered 0.75 and row 301
      // fully.
      const float cov = std::clamp(depth + 1, 0.0f, 1.0f);
      Rgba col = mix(r.top, r.bottom, std::clamp(depth / span, 0.0f, 1.0f));
      if (depth < 140) {
        const float band = 1 - depth / 140;
        // Light and shade are strongest at the crest and gone 140 rows below it. The highlight
        // fades with the square, so it hugs the crest more closely than the shade does.
        col = light > 0 ? mix(col, r.lit, light * band * band * 0.6f)
                        : mix(col, darken(col, 0.3f), -light * band * 0.5f);
      }
      if (r.snowLine > 0 && fy < snowEdge) {
        const Rgba sn = light > 0 ? mix(snow, snowLit, light) : mix(snow, snowShade, -light);
        col = mix(col, sn, std::clamp((snowEdge - fy) / 6, 0.0f, 1.0f));
      }
      float* d = &c.px[(static_cast<std::size_t>(y) * c.width + x) * 4];
      // Source-over by hand. On a clear pixel it stores the colour times the coverage next to the
      // coverage itself, so the soft crest blends onto whatever sky lies behind the layer.
      const float k = 1 - cov;
      d[0] = col.r * cov + d[0] * k;
      d[1] = col.g * cov + d[1] * k;
      d[2] = col.b * cov + d[2] * k;
      d[3] = cov + d[3] * k;
    }
  }
  // The margin is cut off, so the caller can index the rows directly by pixel column, as the
  // forest, castle and lighthouse calls do.
  if (heights) heights->assign(hgt.begin() + kReach, hgt.end() - kReach);
}

// A range of faceted peaks: each peak is a jagged triangle with a moonlit face and, high up,
// an optional snow cap. Reads as clean vector art at phone size.
struct PeakRange {
  // baseY is the row the peaks stand on and floor the row where the foothills below them end.
  // Steps are the distances between neighbouring peaks, and spread is half the width of a peak per
  // unit of height, so a small value gives spires.
  float baseY, floor, minH, maxH, minStep, maxStep, spread;
  std::uint64_t seed;
  Rgba top, bottom, lit;
  bool snow = false;
};

// Returns the points after `from` up to and including `to`, the ones between them pushed sideways.
// Over 200 pixels in 5 parts with jag 0.35 the push is at most 14. The two ends must differ,
// because their distance is a divisor.
std::vector<Pt> jaggedEdge(Pt from, Pt to, int parts, float jag, Rng& rng) {
  std::vector<Pt> pts;
  const Pt d = to - from;
  const float len = std::sqrt(d.x * d.x + d.y * d.y);
  const Pt n{-d.y / len, d.x / len};
  for (int i = 1; i < parts; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(parts);
    pts.push_back(lerp(from, to, t) +
                  n * (rng.uniform(-jag, jag) * len / static_cast<float>(parts)));
  }
  pts.push_back(to);
  return pts;
}

// Paints a row of peaks from left to right, later ones over earlier ones, and then the band of
// foothills under them. Every random number comes from one generator in a fixed order, so an extra
// draw anywhere changes all later peaks.
void paintPeaks(Canvas& c, const PeakRange& r, float moonSide) {
  Rng rng(r.seed);
  // Peaks go 3 rows below their base, so no gap shows where the foothills begin.
  const float bottom = r.baseY + 3;
  // Used both as the colour of the peaks at their base and as the first colour of the foothills,
  // so the two meet without a seam.
  const Rgba foot = mix(r.top, r.bottom, 0.5f);
  // Starts left of the canvas and runs past its right side, so that slopes from peaks outside fill
  // the edges as well.
  for (float x = rng.uniform(-60, 0); x < fw(c) + 80; x += rng.uniform(r.minStep, r.maxStep)) {
    const float height = rng.uniform(r.minH, r.maxH);
    const float half = height * r.spread * rng.uniform(0.8f, 1.25f);
    const Pt peak{x, r.baseY - height};
    const Pt leftFoot{x - half, r.baseY}, rightFoot{x + half, r.baseY};
    const std::vector<Pt> left = jaggedEdge(peak, leftFoot, 5, 0.35f, rng);
    const std::vector<Pt> right = jaggedEdge(peak, rightFoot, 5, 0.35f, rng);
    std::vector<Pt> outline{peak};
    outline.insert(outline.end(), right.begin(), right.end());
    outline.push_back({rightFoot.x, bottom});
    outline.push_back({leftFoot.x, bottom});
    // The left edge was made from the peak down, so it is added backwards to close the outline.
    // Its last point, the foot, is skipped because the corner just added stands in the same
    // column.
    outline.insert(outline.end(), left.rbegin() + 1, left.rend());
    fill(c, Path().poly(outline), Paint::linear(peak, r.top, {x, r.baseY}, foot));
    // Moonlit face: from the peak down the moon-side edge, back up a crease.
    const std::vector<Pt>& litEdge = moonSide > 0 ? right : left;
    std::vector<Pt> face{peak};
    face.insert(face.end(), litEdge.begin(), litEdge.end());
    const Pt creaseFoot{x + moonSide * half * rng.uniform(0.05f, 0.3f), r.baseY};
    // Runs from the foot up to the peak. The peak itself is left out when it is added, as the face
    // already begins there.
    const std::vector<Pt> crease = jaggedEdge(creaseFoot, peak, 4, 0.6f, rng);
    face.insert(face.end(), crease.begin(), crease.end() - 1);
    fill(c, Path().poly(face),
         Paint::linear(peak, withAlpha(r.lit, 0.75f), {x, r.baseY}, withAlpha(r.lit, 0.0f)));
    // Snow lies only on peaks above 35 percent of the height range: with 150 to 280 that means
    // above 195.5. The cap's random draw also happens only for these, so turning snow on changes
    // the peaks after the first cap.
    if (r.snow && height > r.minH + (r.maxH - r.minH) * 0.35f) {
      const float capT = rng.uniform(0.22f, 0.32f);
      const Pt capL = lerp(peak, leftFoot, capT), capR = lerp(peak, rightFoot, capT);
      std::vector<Pt> cap{peak, capR};
      // The lower edge of the cap as a zigzag: odd points hang down by 0.06 of the height, even
      // ones rise by 0.024.
      for (int i = 1; i < 6; ++i) {
        const float t = static_cast<float>(i) / 6.0f;
        const Pt p = lerp(capR, capL, t);
        cap.push_back(p + Pt{0, (i % 2 ? 1.0f : -0.4f) * height * 0.06f});
      }
      cap.push_back(capL);
      fill(c, Path().poly(cap),
           Paint::linear(lerp(capL, capR, moonSide > 0 ? 0.0f : 1.0f), rgb(0x7890a8),
                         lerp(capL, capR, moonSide > 0 ? 1.0f : 0.0f), rgb(0xd0e0ee)));
    }
  }
  // The foothills below the peaks, down to where the next range covers them.
  fill(c, Path().poly({{0, r.baseY}, {fw(c), r.baseY}, {fw(c), r.floor}, {0, r.floor}}),
       Paint::linear({0, r.baseY}, foot, {0, r.floor}, r.bottom));
}

// A horizontal band of haze, densest at row y. At a distance of one thickness it is down to
// exp(-3), about 5 percent, so stopping there leaves no visible edge.
void mist(Canvas& c, float y, float thickness, Rgba color) {
  const int y0 = std::max(0, static_cast<int>(y - thickness));
  const int y1 = std::min(c.height, static_cast<int>(y + thickness));
  for (int yy = y0; yy < y1; ++yy) {
    const float d = (static_cast<float>(yy) - y) / thickness;
    const float a = color.a * std::exp(-d * d * 3);
    for (int x = 0; x < c.width; ++x) {
      // Varies the haze between half and full strength; the y term slants the pattern so it does
      // not form upright stripes.
      const float wav =
          0.75f + 0.25f * std::sin(static_cast<float>(x) * 0.03f + static_cast<float>(yy) * 0.05f);
      plot(c, x, yy, withAlpha(color, a * wav));
    }
  }
}

// Three overlapping triangles and a trunk in a single path. The tiers span 0.15 to 0.55, 0.33 to
// 0.70 and 0.52 to 0.85 of the height, so the tip is at 0.85 of it.
void pine(Canvas& c, Pt foot, float height, Rgba color) {
  const float w = height * 0.36f;
  Path p;
  for (int tier = 0; tier < 3; ++tier) {
    const float t0 = static_cast<float>(tier) / 3.0f;
    const float yb = foot.y - height * (0.15f + t0 * 0.55f);
    const float yt = foot.y - height * (0.55f + t0 * 0.45f);
    const float ww = w * (1 - t0 * 0.3f);
    p.poly({{foot.x - ww, yb}, {foot.x, yt}, {foot.x + ww, yb}});
  }
  p.poly({{foot.x - w * 0.12f, foot.y + 4},
          {foot.x - w * 0.12f, foot.y - height * 0.2f},
          {foot.x + w * 0.12f, foot.y - height * 0.2f},
          {foot.x + w * 0.12f, foot.y + 4}});
  fill(c, p, color);
}

// Plants pines along a crest. The ridge must hold one row per column of this canvas, as paintRidge
// returns it.
void forest(Canvas& c, const std::vector<float>& ridge, Rgba color, std::uint64_t seed, float minH,
            float maxH) {
  Rng rng(seed);
  for (float x = rng.uniform(0, 8); x < fw(c) + 10; x += rng.uniform(7, 16)) {
    // Trees are placed up to 10 pixels past the right edge, where the ridge has no entry, so the
    // last column is used for them.
    const int ix = std::clamp(static_cast<int>(x), 0, c.width - 1);
    pine(c, {x, ridge[static_cast<std::size_t>(ix)] + 6}, rng.uniform(minH, maxH), color);
  }
}

// Builds the castle from shapes in its own units, with the origin at the foot and negative y
// upwards; s scales them to pixels. The walls go 10 units below the foot, so they stay rooted
// where the ground slopes.
void castle(Canvas& c, Pt foot, float s, Rgba color, Rgba window) {
  Path p;
  auto rect = [&](float x0, float y0, float x1, float y1) {
    p.poly({{foot.x + x0 * s, foot.y + y0 * s},
            {foot.x + x1 * s, foot.y + y0 * s},
            {foot.x + x1 * s, foot.y + y1 * s},
            {foot.x + x0 * s, foot.y + y1 * s}});
  };
  auto roof = [&](float x0, float x1, float y, float hgt) {
    p.poly({{foot.x + x0 * s, foot.y + y * s},
            {foot.x + (x0 + x1) / 2 * s, foot.y + (y - hgt) * s},
            {foot.x + x1 * s, foot.y + y * s}});
  };
  rect(-40, -40, 40, 10);  // keep
  // Eight battlements, 5 units wide with gaps of 5, from -40 to 35. They start a unit below the
  // wall's top so that they join it.
  for (int i = 0; i < 8; ++i)
    rect(-40 + 10.0f * static_cast<float>(i), -46, -35 + 10.0f * static_cast<float>(i), -39);
  rect(-58, -62, -40, 10);
  roof(-62, -36, -62, 26);
  rect(40, -54, 56, 10);
  roof(36, 60, -54, 22);
  rect(-12, -90, 12, -38);
  roof(-16, 16, -90, 34);
  fill(c, p, color);
  const Pt lit[5] = {{-49, -44}, {48, -38}, {0, -72}, {-20, -22}, {18, -22}};
  for (const Pt& w : lit) {
    const Pt q = foot + w * s;
    glow(c, q, 6 * s, withAlpha(window, 0.5f), 2);
    fill(c, Path().roundRect(q.x - 1.6f * s, q.y - 3 * s, q.x + 1.6f * s, q.y + 3 * s, 1.5f * s),
         window);
  }
}

void embers(Canvas& c, std::uint64_t seed, int count, float top) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    // Braces fix the order of the two draws, x before y, which the arguments of an ordinary call
    // would not.
    const Pt p{rng.uniform(0, fw(c)), rng.uniform(top, fh(c))};
    const float r = rng.uniform(0.8f, 2.0f);
    glow(c, p, r * 5, rgb(0xff6a20, 0.5f), 2);
    fill(c, Path().circle(p, r), rgb(0xffd080));
  }
}

// A forked bolt from the clouds, added light.
void lightning(Canvas& c, std::uint64_t seed) {
  // A random walk downwards from a fixed point at 68 percent of the width. Each of its 14 pieces
  // falls 18 to 34 rows, so the bolt is 252 to 476 rows long.
  Rng rng(seed);
  Pt p{fw(c) * 0.68f, fh(c) * 0.18f};
  const Rgba bolt = rgb(0xe8e8ff, 0.9f);
  for (int i = 0; i < 14; ++i) {
    const Pt next = p + Pt{rng.uniform(-22, 22), rng.uniform(18, 34)};
    strokeLine(c, p, next, 2.2f, bolt, Blend::Add);
    glow(c, next, 14, rgb(0x9090ff, 0.12f), 2.0f);
    // Two side branches of four thinner pieces, leaning to the right. They use the same generator,
    // so they also shape the rest of the main bolt.
    if (i == 5 || i == 9) {
      Pt q = next;
      for (int k = 0; k < 4; ++k) {
        const Pt n = q + Pt{rng.uniform(8, 26), rng.uniform(12, 26)};
        strokeLine(c, q, n, 1.2f, withAlpha(bolt, 0.6f), Blend::Add);
        q = n;
      }
    }
    p = next;
  }
}

// The eclipsed moon's burning ring.
void corona(Canvas& c, const SkyLook& s) {
  // The order makes the ring: a wide glow, a bright disc 3 pixels larger than the moon, then a
  // dark disc that leaves only this rim showing.
  glow(c, s.moon, s.moonR * 2.6f, rgb(0xb0ff70, 0.9f), 1.6f);
  fill(c, Path().circle(s.moon, s.moonR + 3), rgb(0xe8ffc0, 0.9f), Blend::Add);
  fill(c, Path().circle(s.moon, s.moonR), rgb(0x020402));
}

void moonBats(Canvas& c, const SkyLook& s) {
  // Bats against the moon.
  const Pt bats[3] = {{-30, -20}, {20, 10}, {48, -34}};
  for (const Pt& b : bats) {
    const Pt p = s.moon + b;
    Path bat;
    bat.poly({{p.x, p.y - 2},
              {p.x - 4, p.y - 5},
              {p.x - 12, p.y - 6},
              {p.x - 9, p.y - 2},
              {p.x - 6, p.y},
              {p.x, p.y + 3},
              {p.x + 6, p.y},
              {p.x + 9, p.y - 2},
              {p.x + 12, p.y - 6},
              {p.x + 4, p.y - 5}});
    fill(c, bat, rgb(0x1a0408));
  }
}

void paintSkyExtra(Canvas& c, SkyExtra extra, const SkyLook& s, std::uint64_t seed) {
  switch (extra) {
    case SkyExtra::Aurora:
      paintAurora(c);
      break;
    case SkyExtra::Lightning:
      lightning(c, seed + 5);
      break;
    case SkyExtra::Corona:
      corona(c, s);
      break;
    case SkyExtra::MoonBats:
      moonBats(c, s);
      break;
  }
}

}  // namespace

PaintSteps skyBackSteps(const BackgroundRecipe& set, int height) {
  const BackgroundRecipe* r = &set;
  PaintSteps steps;
  // The gradient is a per-pixel pass over the whole picture: in bands.
  for (int y = 0; y < height; y += kBandRows)
    steps.push_back([r, y](Canvas& c) {
      const SkyLook& s = r->sky;
      skyGradient(c, s.stops, s.moon, s.moonR, s.halo, y, y + kBandRows);
    });
  steps.push_back([r](Canvas& c) { paintStars(c, r->sky.stars, r->skySeed, 0.72f); });
  for (SkyExtra extra : set.behindMoon) {
    if (extra == SkyExtra::Aurora) {
      // Its curtains are a per-pixel pass each.
      steps.push_back([](Canvas& c) { paintAurora(c, 0, 1); });
      steps.push_back([](Canvas& c) { paintAurora(c, 1, 2); });
      continue;
    }
    steps.push_back([r, extra](Canvas& c) { paintSkyExtra(c, extra, r->sky, r->skySeed); });
  }
  steps.push_back([r](Canvas& c) { paintMoon(c, r->sky, r->skySeed + 1); });
  steps.push_back([r](Canvas& c) {
    const SkyLook& s = r->sky;
    Rng rng(r->skySeed + 2);
    for (int i = 0; i < s.clouds; ++i) {
      const Pt at{rng.uniform(40, fw(c) - 40), rng.uniform(fh(c) * 0.2f, fh(c) * 0.62f)};
      paintCloud(c, at, rng.uniform(140, 260), s.cloudLit, s.cloudDark,
                 r->skySeed + 10 + static_cast<std::uint64_t>(i));
    }
  });
  for (SkyExtra extra : set.inFront)
    steps.push_back([r, extra](Canvas& c) { paintSkyExtra(c, extra, r->sky, r->skySeed); });
  return steps;
}

void paintSkyBack(Canvas& c, const BackgroundRecipe& set) {
  for (const auto& step : skyBackSteps(set, c.height)) step(c);
}

// Flat-topped buttes with stepped cliffs, in a row across the layer.
void mesas(Canvas& c, float base, float minH, float maxH, Rgba top, Rgba bottom, Rgba lit,
           std::uint64_t seed) {
  // One generator for the whole row, so the seed alone decides the layout for a given canvas and
  // size range.
  Rng rng(seed);
  for (float x = rng.uniform(-80, -20); x < fw(c) + 60; x += rng.uniform(110, 190)) {
    const float h = rng.uniform(minH, maxH), w = rng.uniform(70, 150), lean = rng.uniform(8, 22);
    const float y = base - h;
    // Clockwise from the left foot. The right side breaks at 45 percent of the height, which forms
    // the step in the cliff; the left side is a plain slope.
    const std::vector<Pt> body = {{x - lean, base},    {x, y + 10},
                                  {x + 6, y},          {x + w - 6, y},
                                  {x + w, y + 12},     {x + w + lean * 0.6f, y + h * 0.45f},
                                  {x + w + lean, base}};
    fill(c, Path().poly(body), Paint::linear({x, y}, top, {x, base}, bottom));
    // The lit cap and a ledge line.
    fill(c, Path().poly({{x + 6, y}, {x + w - 6, y}, {x + w - 9, y + 5}, {x + 9, y + 5}}),
         withAlpha(lit, 0.7f));
    strokeLine(c, {x + 4, y + h * 0.35f}, {x + w - 2, y + h * 0.35f}, 1.5f, withAlpha(lit, 0.25f));
  }
  // Solid ground from just above the base to the bottom of the layer, so nothing behind it shows
  // through below the buttes.
  fill(c, Path().poly({{0, base - 2}, {fw(c), base - 2}, {fw(c), fh(c)}, {0, fh(c)}}), bottom);
}

// Icebergs on a dark sea that mirrors the sky's light.
void icebergs(Canvas& c, float sea, std::uint64_t seed) {
  // The sea is painted first and filled to the bottom; the bergs and their reflections go on top
  // of it.
  fill(c, Path().poly({{0, sea}, {fw(c), sea}, {fw(c), fh(c)}, {0, fh(c)}}),
       Paint::linear({0, sea}, rgb(0x1a4a66), {0, fh(c)}, rgb(0x031018)));
  Rng rng(seed);
  for (float x = rng.uniform(-40, 10); x < fw(c) + 40; x += rng.uniform(90, 170)) {
    const float h = rng.uniform(50, 150), w = rng.uniform(60, 130);
    std::vector<Pt> top = {{x, sea}};
    const int steps = 5;
    for (int i = 1; i < steps; ++i) {
      const float t = static_cast<float>(i) / steps;
      // A half sine, low at both ends and high in the middle, with each point roughened. For h =
      // 100 the first one rises about 41 to 65 pixels.
      top.push_back({x + w * t, sea - h * std::sin(t * kPi) * rng.uniform(0.7f, 1.1f)});
    }
    top.push_back({x + w, sea});
    fill(c, Path().poly(top),
         Paint::linear({x, sea - h}, rgb(0xf0fcff), {x + w, sea}, rgb(0x6aa8c8)));
    // The reflection, fainter and flattened.
    std::vector<Pt> under;
    // Mirrors each point at the waterline at 35 percent of its height: one 100 above the sea lands
    // 35 below it.
    for (const Pt& p : top) under.push_back({p.x, sea + (sea - p.y) * 0.35f});
    fill(c, Path().poly(under), rgb(0x9ad0e4, 0.25f));
  }
}

// A lighthouse on the cliff, its beam swept across the storm.
void lighthouse(Canvas& c, Pt foot) {
  fill(c,
       Path().poly({{foot.x - 9, foot.y},
                    {foot.x - 6, foot.y - 70},
                    {foot.x + 6, foot.y - 70},
                    {foot.x + 9, foot.y}}),
       rgb(0x0c0c16));
  fill(c,
       Path().poly({{foot.x - 8, foot.y - 70},
                    {foot.x + 8, foot.y - 70},
                    {foot.x + 8, foot.y - 84},
                    {foot.x - 8, foot.y - 84}}),
       rgb(0xffe890));
  // The glow is centred in the lamp room, halfway between its floor at 70 and its roof at 84 above
  // the foot.
  glow(c, {foot.x, foot.y - 77}, 26, rgb(0xfff0a0, 0.6f));
  fill(c,
       Path().poly(
           {{foot.x, foot.y - 80}, {foot.x - 260, foot.y - 140}, {foot.x - 260, foot.y - 96}}),
       rgb(0xfff0b0, 0.12f), Blend::Add);
}

// Broken towers with a few windows still lit.
void ruinedCity(Canvas& c, float base, std::uint64_t seed) {
  // Towers and windows share this generator, and each window place takes one draw, so altering the
  // window grid also reshapes the towers that follow.
  Rng rng(seed);
  for (float x = rng.uniform(-20, 0); x < fw(c) + 20; x += rng.uniform(26, 52)) {
    const float w = rng.uniform(22, 44), h = rng.uniform(60, 220);
    const float broken = rng.uniform(0, 18);
    fill(c,
         Path().poly({{x, base},
                      {x, base - h},
                      {x + w * 0.5f, base - h - broken},
                      {x + w * 0.6f, base - h + broken * 0.5f},
                      {x + w, base - h + 6},
                      {x + w, base}}),
         rgb(0x030a05));
    // A grid of window places, 14 apart in height and 9 across, of which about one in eight is
    // lit. The limits keep them inside the walls.
    for (float wy = base - h + 16; wy < base - 8; wy += 14)
      for (float wx = x + 5; wx < x + w - 6; wx += 9)
        if (rng.uniform(0, 1) < 0.12f)
          fill(c, Path().poly({{wx, wy}, {wx + 4, wy}, {wx + 4, wy + 6}, {wx, wy + 6}}),
               rgb(0xb0ff60, 0.85f));
  }
  fill(c, Path().poly({{0, base - 1}, {fw(c), base - 1}, {fw(c), fh(c)}, {0, fh(c)}}),
       rgb(0x020603));
}

namespace {

// One layer of the mountains, on the ridge lines kept so far.
void paintLayer(Canvas& c, const GroundLayer& g, std::uint32_t seed, float moonX,
                std::map<std::string, std::vector<float>>& lines) {
  using Kind = GroundLayer::Kind;
  const float H = fh(c);
  const float moonSide = (moonX < fw(c) / 2) ? -1.0f : 1.0f;
  // A point `at` percent across a kept ridge line, `dy` below it.
  auto standOn = [&](const GroundLayer& l) {
    const std::vector<float>& line = lines[l.on];
    return Pt{fw(c) * (static_cast<float>(l.at) / 100.0f),
              line[static_cast<std::size_t>(c.width * l.at / 100)] + l.dy};
  };
  switch (g.kind) {
    case Kind::Peaks:
      paintPeaks(c,
                 {H * g.base, H * g.base + H * g.depth, g.minH, g.maxH, g.minStep, g.maxStep,
                  g.spread, seed, g.top, g.bottom, g.lit, g.snow},
                 moonSide);
      break;
    case Kind::Mist:
      mist(c, H * g.base, g.thickness, g.color);
      break;
    case Kind::Ridge:
      paintRidge(c, {H * g.base, g.amp, g.freq, g.peakiness, seed, g.top, g.bottom, g.lit},
                 moonSide, g.keep.empty() ? nullptr : &lines[g.keep]);
      break;
    case Kind::Forest:
      forest(c, lines[g.on], g.color, seed, g.minH, g.maxH);
      break;
    case Kind::Castle:
      castle(c, standOn(g), g.scale, g.color, g.window);
      break;
    case Kind::Embers:
      embers(c, seed, g.count, H * g.base);
      break;
    case Kind::Mesas:
      mesas(c, H * g.base, g.minH, g.maxH, g.top, g.bottom, g.lit, seed);
      break;
    case Kind::Icebergs:
      icebergs(c, H * g.base, seed);
      break;
    case Kind::Lighthouse:
      lighthouse(c, standOn(g));
      break;
    case Kind::City:
      ruinedCity(c, H * g.base, seed);
      break;
  }
}

}  // namespace

PaintSteps mountainSteps(const BackgroundRecipe& set) {
  // The ridge lines kept by name, for the layers standing on them.
  auto lines = std::make_shared<std::map<std::string, std::vector<float>>>();
  PaintSteps steps;
  for (const GroundLayer& layer : set.ground) {
    const GroundLayer* g = &layer;
    const std::uint32_t seed = set.groundSeed + layer.seed;
    const float moonX = set.sky.moon.x;
    steps.push_back([g, seed, moonX, lines](Canvas& c) { paintLayer(c, *g, seed, moonX, *lines); });
  }
  return steps;
}

void paintMountains(Canvas& c, const BackgroundRecipe& set) {
  for (const auto& step : mountainSteps(set)) step(c);
}

PaintSteps menuBackgroundSteps(int height) {
  // What the later steps stand on: the moon the bats fly beside, the ridge lines.
  struct Shared {
    SkyLook s;
    std::vector<float> middle, front;
  };
  auto k = std::make_shared<Shared>();
  PaintSteps steps;
  steps.push_back([k](Canvas& c) {
    // The first set's moon, in the middle and larger.
    k->s = backgroundSets().front().sky;
    k->s.moon = {fw(c) * 0.5f, fh(c) * 0.36f};
    k->s.moonR = 118;
    k->s.halo = rgb(0xd8c8ff, 0.36f);
  });
  for (int y = 0; y < height; y += kBandRows)
    steps.push_back([k, y](Canvas& c) {
      const Stop stops[] = {{0.0f, rgb(0x070a26)},
                            {0.4f, rgb(0x1c1650)},
                            {0.72f, rgb(0x4a2a78)},
                            {1.0f, rgb(0x1a0f30)}};
      skyGradient(c, stops, k->s.moon, k->s.moonR, k->s.halo, y, y + kBandRows);
    });
  steps.push_back([](Canvas& c) { paintStars(c, 200, 4242, 0.75f); });
  steps.push_back([k](Canvas& c) {
    paintMoon(c, k->s, 99);
    // A flight of bats beside the moon, right of it, where no menu text stands.
    Rng rng(5);
    for (int i = 0; i < 7; ++i) {
      const Pt p = k->s.moon + Pt{rng.uniform(160, 235), rng.uniform(-130, -10)};
      const float m = rng.uniform(0.7f, 1.4f);
      Path bat;
      bat.poly({{p.x, p.y - 2 * m},
                {p.x - 4 * m, p.y - 5 * m},
                {p.x - 13 * m, p.y - 7 * m},
                {p.x - 10 * m, p.y - 2 * m},
                {p.x - 6 * m, p.y},
                {p.x, p.y + 3 * m},
                {p.x + 6 * m, p.y},
                {p.x + 10 * m, p.y - 2 * m},
                {p.x + 13 * m, p.y - 7 * m},
                {p.x + 4 * m, p.y - 5 * m}});
      fill(c, bat, rgb(0x0c0820));
    }
  });
  steps.push_back([](Canvas& c) {
    const float H = fh(c);
    paintPeaks(c,
               {H * 0.77f, H * 0.77f + H * 0.14f, 120, 230, 80, 140, 1.1f, 501, rgb(0x2e2260),
                rgb(0x1a1240), rgb(0x8a78c8), true},
               1);
  });
  steps.push_back([](Canvas& c) { mist(c, fh(c) * 0.78f, 40, rgb(0x9a80d8, 0.3f)); });
  steps.push_back([k](Canvas& c) {
    paintRidge(c,
               {fh(c) * 0.86f, 90, 0.008f, 0.4f, 502, rgb(0x1a1440), rgb(0x0e0a26), rgb(0x1a1440)},
               1, &k->middle);
    castle(c, {fw(c) * 0.78f, k->middle[static_cast<std::size_t>(c.width * 78 / 100)] + 8}, 1.2f,
           rgb(0x1a1440), rgb(0xffc860));
  });
  steps.push_back([k](Canvas& c) {
    paintRidge(c,
               {fh(c) * 0.95f, 50, 0.012f, 0.3f, 503, rgb(0x07051a), rgb(0x030210), rgb(0x07051a)},
               1, &k->front);
    forest(c, k->front, rgb(0x07051a), 504, 20, 42);
  });
  return steps;
}

void paintMenuBackground(Canvas& c) {
  for (const auto& step : menuBackgroundSteps(c.height)) step(c);
}

}  // namespace sky::art
