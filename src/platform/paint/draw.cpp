/*
 * Draws antialiased shapes into a canvas of premultiplied float RGBA and packs the result into
 * 8-bit pixels. A path flattens curves to points as they are added; fill moves those points
 * through the canvas transform, accumulates signed edge areas in a Rasterizer, then walks the rows
 * to turn them into coverage and blend the paint. Strokes become a path of capsules and take the
 * same route. Glows, gradients over the canvas, plot, compose, outline and shadow skip the
 * transform and work on canvas pixels directly. Colours come in with straight alpha and are
 * multiplied by it while blending. The noise functions depend only on position and seed, while Rng
 * carries state from call to call.
 */
#include "platform/paint/draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace sky::art {
namespace {

float clamp01(float v) {
  return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Offset of a pixel's first float, with four floats per pixel and rows stored one after another: w
// 10, x 3, y 2 gives (20 + 3) * 4 = 92. The casts come before the multiplication so that the
// product is not formed in int. Nothing is range-checked, so callers clip first.
std::size_t index(int w, int x, int y) {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) *
         4;
}

// Segments per curve or arc: enough that chords stay within a fraction of a pixel.
int segmentsFor(float lengthPx) {
  // One segment per 3 units of length: 30 gives 10, a length of 3 is raised to 4, and from 288
  // upwards the count stays at 96.
  return std::clamp(static_cast<int>(lengthPx / 3.0f), 4, 96);
}

// Exact-area scanline accumulation (signed area per cell, prefix-summed per row).
class Rasterizer {
 public:
  // The box is in canvas pixels. Rows get two spare cells because an edge clamped to x = w writes
  // to cells w and w + 1; without them it would spill into the next row.
  Rasterizer(int x0, int y0, int w, int h)
      : x0_(x0),
        y0_(y0),
        w_(w),
        h_(h),
        stride_(w + 2),
        acc_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(h), 0.0f) {}

  // Adds one directed edge. Every edge of a closed contour must be added before coverage is read,
  // or the row sums do not return to zero on the far side of the shape.
  void line(Pt a, Pt b) {
    a = {a.x - static_cast<float>(x0_), a.y - static_cast<float>(y0_)};
    b = {b.x - static_cast<float>(x0_), b.y - static_cast<float>(y0_)};
    // Split where the segment leaves [0, w] horizontally, then clamp: area left of the box
    // still counts as cover for the cells inside it.
    const float W = static_cast<float>(w_);
    // Parameters at which the edge is cut: the start, up to two box crossings, and the end, so n
    // never exceeds 4.
    float ts[4] = {0, 0, 0, 1};
    int n = 1;
    if (a.x != b.x) {
      for (float edge : {0.0f, W}) {
        float t = (edge - a.x) / (b.x - a.x);
        // A crossing exactly at an end point needs no cut, hence the strict comparisons.
        if (t > 0 && t < 1) ts[n++] = t;
      }
    }
    ts[n++] = 1;
    // An edge running right to left meets the right side first. With w = 10 and x going from 15 to
    // -5, the loop finds 0.75 and then 0.25, which must be swapped to keep the pieces in order.
    if (n == 4 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
    for (int i = 0; i + 1 < n; ++i) {
      Pt p = lerp(a, b, ts[i]), q = lerp(a, b, ts[i + 1]);
      // After the cuts a piece lies wholly inside or wholly to one side, so clamping turns an
      // outside piece into a vertical edge on the border with its height, and so its cover,
      // unchanged.
      p.x = std::clamp(p.x, 0.0f, W);
      q.x = std::clamp(q.x, 0.0f, W);
      rawLine(p, q);
    }
  }

  // Must be called for x = 0, 1, 2 and so on without gaps, with running set to 0 at the start of
  // the row, since each cell holds only the change from its left neighbour. The absolute value
  // makes either winding direction fill; the cap keeps overlapping contours of the same direction
  // at 1, while opposite directions cancel.
  float coverageRow(int y, int x, float& running) const {
    running += acc_[static_cast<std::size_t>(y) * stride_ + x];
    return std::min(1.0f, std::fabs(running));
  }
  int x0() const { return x0_; }
  int y0() const { return y0_; }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  void add(int row, int x, float v) {
    acc_[static_cast<std::size_t>(row) * stride_ + static_cast<std::size_t>(x)] += v;
  }

  // Expects x already clamped to the box by line. For each row crossed it spreads the signed
  // height d over the cells so that they sum to d: cells under the slope get a partial amount, and
  // everything to the right inherits the full height through the prefix sum.
  void rawLine(Pt p0, Pt p1) {
    // Horizontal edges add no cover, and would divide by zero in the slope below.
    if (p0.y == p1.y) return;
    float dir = 1;
    if (p0.y > p1.y) {
      std::swap(p0, p1);
      // Edges are always walked downwards; dir remembers the original direction as the sign of the
      // area.
      dir = -1;
    }
    const float H = static_cast<float>(h_);
    if (p1.y <= 0 || p0.y >= H) return;
    const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    float x = p0.x;
    float ystart = p0.y;
    if (ystart < 0) {
      // Moves x to where the edge enters row 0. The part above the box is dropped, as it covers no
      // row inside.
      x -= ystart * dxdy;
      ystart = 0;
    }
    const int rowEnd = std::min(h_, static_cast<int>(std::ceil(p1.y)));
    for (int row = static_cast<int>(ystart); row < rowEnd; ++row) {
      const float fy = static_cast<float>(row);
      const float dy = std::min(fy + 1, p1.y) - std::max(fy, ystart);
      if (dy <= 0) continue;
      const float W = static_cast<float>(w_);
      // Rounding in the slope can push x slightly past the border, and the clamp keeps the cell
      // index within the row.
      float xnext = std::clamp(x + dxdy * dy, 0.0f, W);
      x = std::clamp(x, 0.0f, W);
      const float d = dy * dir;
      float xa = std::min(x, xnext), xb = std::max(x, xnext);
      const float xaFloor = std::floor(xa);
      const int xai = static_cast<int>(xaFloor);
      const float xbCeil = std::ceil(xb);
      const int xbi = static_cast<int>(xbCeil);
      // The edge stays in one cell for this row. From x 2.25 to 2.75 over a full row, xmf is 0.5,
      // so cells 2 and 3 each get 0.5: coverage is half in cell 2 and full from cell 3 on.
      if (xbi <= xai + 1) {
        const float xmf = 0.5f * (x + xnext) - xaFloor;
        add(row, xai, d - d * xmf);
        add(row, xai + 1, d * xmf);
      } else {
        // The edge crosses several cells, and s is the share of the row's height it spends per
        // cell. From x 0.5 to 2.5, s is 0.5 and both a0 and am are 0.0625; the cells get 0.0625,
        // 0.4375, 0.4375 and 0.0625, which sum up to coverages 0.0625, 0.5, 0.9375 and 1.
        const float s = 1.0f / (xb - xa);
        const float xaf = xa - xaFloor;
        const float a0 = 0.5f * s * (1 - xaf) * (1 - xaf);
        const float xbf = xb - xbCeil + 1;
        const float am = 0.5f * s * xbf * xbf;
        add(row, xai, d * a0);
        if (xbi == xai + 2) {
          add(row, xai + 1, d * (1 - a0 - am));
        } else {
          const float a1 = s * (1.5f - xaf);
          add(row, xai + 1, d * (a1 - a0));
          // Cells crossed from side to side each raise the coverage by the same s; the first two
          // and last two cells are worked out separately because the edge starts and ends part-way
          // through them.
          for (int xi = xai + 2; xi < xbi - 1; ++xi) add(row, xi, d * s);
          const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
          add(row, xbi - 1, d * (1 - a2 - am));
        }
        add(row, xbi, d * am);
      }
      x = xnext;
    }
  }

  int x0_, y0_, w_, h_, stride_;
  // Signed area changes, not coverage; they mean something only once summed from the left of a
  // row.
  std::vector<float> acc_;
};

template <Blend kBlend>
[[gnu::always_inline]] inline void blendAs(float* d, const Rgba& c, float cov) {
  // Coverage scales the alpha, and the colour is then multiplied by that alpha to match the
  // premultiplied destination.
  const float sa = c.a * cov;
  const float sr = c.r * sa, sg = c.g * sa, sb = c.b * sa;
  switch (kBlend) {
    case Blend::Over: {
      const float k = 1 - sa;
      d[0] = sr + d[0] * k;
      d[1] = sg + d[1] * k;
      d[2] = sb + d[2] * k;
      d[3] = sa + d[3] * k;
      break;
    }
    // Paints only where something already is: the source is scaled by the destination alpha, and
    // d[3] is left as it was, so the silhouette does not change.
    case Blend::Atop: {
      const float da = d[3], k = 1 - sa;
      d[0] = sr * da + d[0] * k;
      d[1] = sg * da + d[1] * k;
      d[2] = sb * da + d[2] * k;
      break;
    }
    case Blend::Add:
      d[0] = std::min(1.0f, d[0] + sr);
      d[1] = std::min(1.0f, d[1] + sg);
      d[2] = std::min(1.0f, d[2] + sb);
      d[3] = std::min(1.0f, d[3] + sa);
      break;
    // Only the alpha of the paint matters here. All four channels shrink together, which keeps the
    // pixel premultiplied.
    case Blend::Erase: {
      const float k = 1 - sa;
      d[0] *= k;
      d[1] *= k;
      d[2] *= k;
      d[3] *= k;
      break;
    }
    // Fills just the transparency still left, so an opaque pixel is unchanged. outline and shadow
    // depend on this to stay beneath the shape.
    case Blend::Behind: {
      const float k = 1 - d[3];
      d[0] += sr * k;
      d[1] += sg * k;
      d[2] += sb * k;
      d[3] += sa * k;
      break;
    }
  }
}

// Picks the blend at run time, for callers that touch single pixels; fill picks it once for the
// whole shape instead.
void blendPixel(float* d, const Rgba& c, float cov, Blend blend) {
  switch (blend) {
    case Blend::Over:
      return blendAs<Blend::Over>(d, c, cov);
    case Blend::Atop:
      return blendAs<Blend::Atop>(d, c, cov);
    case Blend::Add:
      return blendAs<Blend::Add>(d, c, cov);
    case Blend::Erase:
      return blendAs<Blend::Erase>(d, c, cov);
    case Blend::Behind:
      return blendAs<Blend::Behind>(d, c, cov);
  }
}

// Paint evaluated along rows in device pixels: the inverse transform is affine, so linear
// gradients reduce to a plane and radial ones step their local point per pixel.
struct RowPaint {
  // Held by reference, so the paint must outlive this object; fill uses it only within its own
  // call.
  const Paint& paint;
  // Takes canvas pixels back to the coordinates the path and paint were given in.
  Affine inv;
  float ta = 0, tb = 0, tc = 0;  // linear: t = ta x + tb y + tc

  RowPaint(const Paint& p, const Affine& xf) : paint(p), inv(xf.inverse()) {
    if (p.kind == Paint::Kind::Linear) {
      const float dx = p.p1.x - p.p0.x, dy = p.p1.y - p.p0.y;
      const float len2 = dx * dx + dy * dy;
      // When both gradient points coincide the factors become 0, so t is 0 everywhere and the
      // paint is plain c0, as in Paint::at.
      const float kx = len2 > 0 ? dx / len2 : 0, ky = len2 > 0 ? dy / len2 : 0;
      // t = (inv(x,y) - p0) . k
      ta = inv.a * kx + inv.b * ky;
      tb = inv.c * kx + inv.d * ky;
      tc = (inv.tx - p.p0.x) * kx + (inv.ty - p.p0.y) * ky;
    }
  }
  Rgba at(float x, float y) const {
    switch (paint.kind) {
      case Paint::Kind::Solid:
        return paint.c0;
      case Paint::Kind::Linear:
        return mix(paint.c0, paint.c1, clamp01(ta * x + tb * y + tc));
      case Paint::Kind::Radial: {
        const Pt p = inv.apply({x, y});
        const float dx = p.x - paint.p0.x, dy = p.y - paint.p0.y;
        return mix(paint.c0, paint.c1, clamp01(std::sqrt(dx * dx + dy * dy) / paint.radius));
      }
    }
    return paint.c0;
  }
};

template <Blend kBlend>
[[gnu::always_inline]] inline void put(float* d, const Rgba& col, float cov) {
  if constexpr (kBlend == Blend::Over) {
    // This needs full coverage as well as an opaque colour; a partly covered edge pixel still has
    // to mix with what lies below.
    if (cov >= 1.0f && col.a >= 1.0f) {  // opaque: no need to read what is under
      d[0] = col.r;
      d[1] = col.g;
      d[2] = col.b;
      d[3] = 1.0f;
      return;
    }
  }
  blendAs<kBlend>(d, col, cov);
}

template <Blend kBlend, Paint::Kind kKind>
void compositeAs(Canvas& c, const Rasterizer& r, const RowPaint& paint) {
  const Paint& p = paint.paint;
  for (int y = 0; y < r.h(); ++y) {
    float running = 0;
    const int py = r.y0() + y;
    // Paint is sampled at the pixel centre, hence the half added to both coordinates.
    const float fy = static_cast<float>(py) + 0.5f;
    float* row = &c.px[index(c.width, 0, py)];
    const float fx0 = static_cast<float>(r.x0()) + 0.5f;
    float t = paint.ta * fx0 + paint.tb * fy + paint.tc;
    // t advances in the loop header so that pixels skipped by continue still move the gradient on.
    for (int x = 0; x < r.w(); ++x, t += paint.ta) {
      // Must come before any skip, since it also advances the running sum that later pixels need.
      const float cov = r.coverageRow(y, x, running);
      if (cov <= 1e-4f) continue;
      float* d = row + (r.x0() + x) * 4;
      if constexpr (kKind == Paint::Kind::Solid) {
        put<kBlend>(d, p.c0, cov);
      } else if constexpr (kKind == Paint::Kind::Linear) {
        put<kBlend>(d, mix(p.c0, p.c1, clamp01(t)), cov);
      } else {
        put<kBlend>(d, paint.at(fx0 + static_cast<float>(x), fy), cov);
      }
    }
  }
}

template <Blend kBlend>
void composite(Canvas& c, const Rasterizer& r, const RowPaint& paint) {
  switch (paint.paint.kind) {
    case Paint::Kind::Solid:
      return compositeAs<kBlend, Paint::Kind::Solid>(c, r, paint);
    case Paint::Kind::Linear:
      return compositeAs<kBlend, Paint::Kind::Linear>(c, r, paint);
    case Paint::Kind::Radial:
      return compositeAs<kBlend, Paint::Kind::Radial>(c, r, paint);
  }
}

// Mixes the bits so that neighbouring inputs give unrelated outputs. Each step can be undone, so
// distinct inputs never collide, and 0 maps to 0.
std::uint32_t hash32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Fixed pseudo-random value from 0 to 1, both included, for an integer position. Dropping 8 bits
// leaves 24, which a float holds exactly.
float lattice1(int i, std::uint32_t seed) {
  return static_cast<float>(hash32(static_cast<std::uint32_t>(i) * 0x9E3779B1u ^ seed) >> 8) /
         16777215.0f;
}

float lattice2(int i, int j, std::uint32_t seed) {
  std::uint32_t h = hash32(static_cast<std::uint32_t>(i) * 0x8da6b343u ^
                           static_cast<std::uint32_t>(j) * 0xd8163841u ^ seed);
  return static_cast<float>(h >> 8) / 16777215.0f;
}

// Has zero slope at 0 and 1, so noise runs smoothly through the lattice points; 0.25 becomes
// 0.15625 and 0.5 stays 0.5.
float fade(float t) {
  return t * t * (3 - 2 * t);
}

// Separable box blur of one float plane, repeated for a near-Gaussian result.
void boxBlur(std::vector<float>& v, int w, int h, int r) {
  // A radius of 0 or less leaves the plane untouched.
  if (r <= 0) return;
  std::vector<float> tmp(v.size());
  const float inv = 1.0f / static_cast<float>(2 * r + 1);
  // Each pass blurs rows from v into tmp and columns from tmp back into v, so the result always
  // ends up in v.
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      const float* src = &v[static_cast<std::size_t>(y) * w];
      float* dst = &tmp[static_cast<std::size_t>(y) * w];
      float sum = 0;
      // Sum of the window around x = 0. Positions outside count as 0 while the divisor stays 2r +
      // 1, so values fade towards the borders.
      for (int x = -r; x <= r; ++x) sum += (x >= 0 && x < w) ? src[x] : 0;
      for (int x = 0; x < w; ++x) {
        dst[x] = sum * inv;
        // Slides the window by one cell, dropping the leftmost value and taking in the next, which
        // keeps the cost per pixel independent of the radius.
        const int out = x - r, in = x + r + 1;
        if (out >= 0) sum -= src[out];
        if (in < w) sum += src[in];
      }
    }
    for (int x = 0; x < w; ++x) {
      float sum = 0;
      for (int y = -r; y <= r; ++y)
        sum += (y >= 0 && y < h) ? tmp[static_cast<std::size_t>(y) * w + x] : 0;
      for (int y = 0; y < h; ++y) {
        v[static_cast<std::size_t>(y) * w + x] = sum * inv;
        const int out = y - r, in = y + r + 1;
        if (out >= 0) sum -= tmp[static_cast<std::size_t>(out) * w + x];
        if (in < h) sum += tmp[static_cast<std::size_t>(in) * w + x];
      }
    }
  }
}

}  // namespace

Pt lerp(Pt a, Pt b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Stops must be in ascending order of at; a t outside their range takes the nearest end colour.
// Two stops at the same place make a hard step: with stops at 0, 0.5, 0.5 and 1, t = 0.5 gives the
// second colour, and anything just above starts from the third.
Rgba gradientAt(std::span<const Stop> stops, float t) {
  if (stops.empty()) return {};
  if (t <= stops.front().at) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      const float span = stops[i].at - stops[i - 1].at;
      const float u = span > 0 ? (t - stops[i - 1].at) / span : 1.0f;
      return mix(stops[i - 1].color, stops[i].color, u);
    }
  }
  return stops.back().color;
}

// The product applies q first and then p, which is why rotateAbout reads from right to left.
Affine operator*(const Affine& p, const Affine& q) {
  return {p.a * q.a + p.c * q.b, p.b * q.a + p.d * q.b,          p.a * q.c + p.c * q.d,
          p.b * q.c + p.d * q.d, p.a * q.tx + p.c * q.ty + p.tx, p.b * q.tx + p.d * q.ty + p.ty};
}

// A transform with zero determinant has no inverse; it yields one that sends every point to the
// origin instead of dividing by zero.
Affine Affine::inverse() const {
  const float det = a * d - b * c;
  const float k = det != 0 ? 1.0f / det : 0.0f;
  Affine r{d * k, -b * k, -c * k, a * k, 0, 0};
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// Square root of the area scale, so a stretch by 2 in one direction and 8 in the other gives 4.
float Affine::scaleFactor() const {
  return std::sqrt(std::fabs(a * d - b * c));
}

Affine Affine::rotate(float radians) {
  const float cs = std::cos(radians), sn = std::sin(radians);
  return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::rotateAbout(Pt centre, float radians) {
  return translate(centre.x, centre.y) * rotate(radians) * translate(-centre.x, -centre.y);
}

Canvas::Canvas(int w, int h)
    : width(w),
      height(h),
      px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0.0f) {}

// Takes over an existing buffer so its memory can be reused. The clear is needed because resize
// sets only newly added elements and leaves old pixels in place.
Canvas::Canvas(int w, int h, std::vector<float>&& storage)
    : width(w), height(h), px(std::move(storage)) {
  px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::memset(px.data(), 0, px.size() * sizeof(float));
}

// Undoes the premultiplication and packs red into the top byte and alpha into the lowest.
// Premultiplied red 0.25 with alpha 0.5 becomes red 0.5, which gives 0x80000080.
Image Canvas::toImage() const {
  Image img;
  img.width = width;
  img.height = height;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  img.pixels.resize(n);
  const float* p = px.data();
  std::uint32_t* out = img.pixels.data();
  // Most pixels are fully clear (sprites) or fully opaque (backgrounds): those skip the divide.
  auto byte = [](float v) {
    // Rounds to nearest. The input must lie in 0 to 1, or its bits would run into the neighbouring
    // channel.
    return static_cast<std::uint32_t>(static_cast<int>(v * 255.0f + 0.5f));
  };
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const float a = p[3];
    // Alpha this small would round to about zero anyway, and leaving early also avoids dividing by
    // 0.
    if (a <= 0.5f / 255.0f) {
      out[i] = 0;
    } else if (a >= 1.0f) {
      out[i] = (byte(std::min(1.0f, p[0])) << 24) | (byte(std::min(1.0f, p[1])) << 16) |
               (byte(std::min(1.0f, p[2])) << 8) | 0xffu;
    } else {
      const float k = 1.0f / a;
      out[i] = (byte(std::min(1.0f, std::max(0.0f, p[0] * k))) << 24) |
               (byte(std::min(1.0f, std::max(0.0f, p[1] * k))) << 16) |
               (byte(std::min(1.0f, std::max(0.0f, p[2] * k))) << 8) | byte(a);
    }
  }
  return img;
}

// Returns the contour being built, starting one if the last was ended. The reference stays good
// only until another contour is added.
std::vector<Pt>& Path::current() {
  if (!open_) {
    contours_.emplace_back();
    open_ = true;
  }
  return contours_.back();
}

Path& Path::moveTo(Pt p) {
  open_ = false;
  current().push_back(p);
  return *this;
}

Path& Path::lineTo(Pt p) {
  current().push_back(p);
  return *this;
}

// Flattens the curve from the last point by repeated interpolation. In an empty contour the
// control point serves as the start. The loop begins at 1 because the start is already stored, and
// the segment count comes from the control polygon, which is never shorter than the curve.
Path& Path::quadTo(Pt ctrl, Pt p) {
  auto& c = current();
  const Pt s = c.empty() ? ctrl : c.back();
  const float len = std::hypot(ctrl.x - s.x, ctrl.y - s.y) + std::hypot(p.x - ctrl.x, p.y - ctrl.y);
  const int n = segmentsFor(len);
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    c.push_back(lerp(lerp(s, ctrl, t), lerp(ctrl, p, t), t));
  }
  return *this;
}

Path& Path::cubicTo(Pt c1, Pt c2, Pt p) {
  auto& c = current();
  const Pt s = c.empty() ? c1 : c.back();
  const float len = std::hypot(c1.x - s.x, c1.y - s.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                    std::hypot(p.x - c2.x, p.y - c2.y);
  const int n = segmentsFor(len);
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const Pt a = lerp(s, c1, t), b = lerp(c1, c2, t), d = lerp(c2, p, t);
    c.push_back(lerp(lerp(a, b, t), lerp(b, d, t), t));
  }
  return *this;
}

// Only ends the contour and stores no closing point, since fill joins the last point to the first.
// A following lineTo begins a new contour.
Path& Path::close() {
  open_ = false;
  return *this;
}

Path& Path::poly(std::span<const Pt> pts) {
  open_ = false;
  auto& c = current();
  c.assign(pts.begin(), pts.end());
  open_ = false;
  return *this;
}

// Appends to the open contour, so a straight edge links the previous point to the start of the
// arc; roundRect and capsule get their sides this way. Both ends are included: a half circle of
// radius 10 has 12 segments and 13 points.
Path& Path::arcTo(Pt c, float rx, float ry, float a0, float a1) {
  auto& cur = current();
  const int n = segmentsFor(std::fabs(a1 - a0) * std::max(rx, ry)) + 2;
  for (int i = 0; i <= n; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
    cur.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  return *this;
}

Path& Path::ellipse(Pt c, float rx, float ry, float rotation) {
  open_ = false;
  auto& cur = current();
  // About one point per two units of the larger radius's circumference, so radius 10 gives 31. The
  // loop stops before a full turn because fill closes the contour.
  const int n = std::clamp(static_cast<int>(2 * kPi * std::max(rx, ry) / 2.0f), 12, 256);
  const float cs = std::cos(rotation), sn = std::sin(rotation);
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    const float x = rx * std::cos(a), y = ry * std::sin(a);
    cur.push_back({c.x + x * cs - y * sn, c.y + x * sn + y * cs});
  }
  open_ = false;
  return *this;
}

Path& Path::roundRect(float x0, float y0, float x1, float y1, float r) {
  // Limits the radius to half the shorter side: a 10 by 4 box asked for 3 gets 2. The corners then
  // follow in the same direction as the plain rectangle below, so both wind alike.
  r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
  open_ = false;
  if (r <= 0) return poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
  arcTo({x1 - r, y0 + r}, r, r, -kPi / 2, 0);
  arcTo({x1 - r, y1 - r}, r, r, 0, kPi / 2);
  arcTo({x0 + r, y1 - r}, r, r, kPi / 2, kPi);
  arcTo({x0 + r, y0 + r}, r, r, kPi, 3 * kPi / 2);
  open_ = false;
  return *this;
}

// Half circle round b, then round a, with the sides formed by the joining edges. The turning
// direction is the same whatever the angle from a to b, which stroke needs for overlapping pieces
// to add up.
Path& Path::capsule(Pt a, Pt b, float r) {
  open_ = false;
  const float ang = std::atan2(b.y - a.y, b.x - a.x);
  arcTo(b, r, r, ang - kPi / 2, ang + kPi / 2);
  arcTo(a, r, r, ang + kPi / 2, ang + 3 * kPi / 2);
  open_ = false;
  return *this;
}

// Reversing the winding makes the last contour subtract, so one placed inside a shape wound the
// other way cuts a hole: 1 - 1 = 0.
Path& Path::reverseLast() {
  if (!contours_.empty()) std::reverse(contours_.back().begin(), contours_.back().end());
  return *this;
}

Path& Path::add(const Path& other) {
  contours_.insert(contours_.end(), other.contours_.begin(), other.contours_.end());
  open_ = false;
  return *this;
}

Path Path::transformed(const Affine& t) const {
  Path out;
  out.contours_ = contours_;
  for (auto& c : out.contours_)
    for (auto& p : c) p = t.apply(p);
  return out;
}

Paint Paint::linear(Pt a, Rgba ca, Pt b, Rgba cb) {
  Paint p;
  p.kind = Kind::Linear;
  p.c0 = ca;
  p.c1 = cb;
  p.p0 = a;
  p.p1 = b;
  return p;
}

Paint Paint::radial(Pt centre, float r, Rgba inner, Rgba outer) {
  Paint p;
  p.kind = Kind::Radial;
  p.c0 = inner;
  p.c1 = outer;
  p.p0 = centre;
  p.radius = r;
  return p;
}

// Colour at a point in the paint's own coordinates, without any canvas transform; RowPaint
// computes the same thing for canvas pixels.
Rgba Paint::at(Pt p) const {
  switch (kind) {
    case Kind::Solid:
      return c0;
    case Kind::Linear: {
      const float dx = p1.x - p0.x, dy = p1.y - p0.y;
      const float len2 = dx * dx + dy * dy;
      const float t = len2 > 0 ? ((p.x - p0.x) * dx + (p.y - p0.y) * dy) / len2 : 0.0f;
      return mix(c0, c1, clamp01(t));
    }
    case Kind::Radial: {
      const float dx = p.x - p0.x, dy = p.y - p0.y;
      const float t = std::sqrt(dx * dx + dy * dy) / radius;
      return mix(c0, c1, clamp01(t));
    }
  }
  return c0;
}

void fill(Canvas& c, const Path& path, const Paint& paint, Blend blend) {
  const Path dev = path.transformed(c.xf);
  float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
  for (const auto& contour : dev.contours())
    for (const Pt& p : contour) {
      minx = std::min(minx, p.x);
      maxx = std::max(maxx, p.x);
      miny = std::min(miny, p.y);
      maxy = std::max(maxy, p.y);
    }
  // The box is clipped to the canvas, which keeps every later pixel write in range. Parts of the
  // path to its left still count, because the rasterizer clamps them to the border.
  const int x0 = std::max(0, static_cast<int>(std::floor(minx)));
  const int y0 = std::max(0, static_cast<int>(std::floor(miny)));
  const int x1 = std::min(c.width, static_cast<int>(std::ceil(maxx)) + 1);
  const int y1 = std::min(c.height, static_cast<int>(std::ceil(maxy)) + 1);
  if (x1 <= x0 || y1 <= y0) return;
  Rasterizer r(x0, y0, x1 - x0, y1 - y0);
  for (const auto& contour : dev.contours()) {
    const std::size_t n = contour.size();
    // Fewer than three points enclose no area.
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) r.line(contour[i], contour[(i + 1) % n]);
  }
  const RowPaint rp(paint, c.xf);
  switch (blend) {
    case Blend::Over:
      return composite<Blend::Over>(c, r, rp);
    case Blend::Atop:
      return composite<Blend::Atop>(c, r, rp);
    case Blend::Add:
      return composite<Blend::Add>(c, r, rp);
    case Blend::Erase:
      return composite<Blend::Erase>(c, r, rp);
    case Blend::Behind:
      return composite<Blend::Behind>(c, r, rp);
  }
}

// Builds one capsule per segment and fills them together, so each pixel is blended once and a
// translucent stroke does not darken at its joints. A single point becomes a dot.
void stroke(Canvas& c, std::span<const Pt> pts, float width, const Paint& paint, Blend blend,
            bool closed) {
  if (pts.empty()) return;
  const float r = width / 2;
  Path p;
  const std::size_t n = pts.size();
  if (n == 1) p.circle(pts[0], r);
  const std::size_t segs = closed ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i) {
    const Pt a = pts[i], b = pts[(i + 1) % n];
    // Such short segments are skipped; this also drops the one a closed single point makes with
    // itself.
    if (std::hypot(b.x - a.x, b.y - a.y) < 1e-4f) continue;
    p.capsule(a, b, r);
  }
  fill(c, p, paint, blend);
}

void strokeLine(Canvas& c, Pt a, Pt b, float width, const Paint& paint, Blend blend) {
  const Pt pts[2] = {a, b};
  stroke(c, pts, width, paint, blend);
}

// Same points as Path::arcTo gives, unless a positive segment count overrides the automatic one;
// the result has one point more than segments.
std::vector<Pt> arcPoints(Pt c, float rx, float ry, float a0, float a1, int segments) {
  const int n = segments > 0 ? segments : segmentsFor(std::fabs(a1 - a0) * std::max(rx, ry)) + 2;
  std::vector<Pt> pts;
  pts.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  return pts;
}

// Overwrites the canvas instead of blending. Rows are sampled at their centres, so a height of 4
// uses t = 0.125, 0.375, 0.625 and 0.875.
void verticalGradient(Canvas& c, std::span<const Stop> stops) {
  for (int y = 0; y < c.height; ++y) {
    const Rgba col =
        gradientAt(stops, (static_cast<float>(y) + 0.5f) / static_cast<float>(c.height));
    const float a = col.a;
    float* row = &c.px[index(c.width, 0, y)];
    for (int x = 0; x < c.width; ++x) {
      row[x * 4 + 0] = col.r * a;
      row[x * 4 + 1] = col.g * a;
      row[x * 4 + 2] = col.b * a;
      row[x * 4 + 3] = a;
    }
  }
}

void glow(Canvas& c, Pt centre, float r, Rgba color, float power, Blend blend) {
  const int x0 = std::max(0, static_cast<int>(centre.x - r));
  const int x1 = std::min(c.width, static_cast<int>(centre.x + r) + 1);
  const int y0 = std::max(0, static_cast<int>(centre.y - r));
  const int y1 = std::min(c.height, static_cast<int>(centre.y + r) + 1);
  const float inv = 1.0f / (r * r);
  for (int y = y0; y < y1; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - centre.y;
    for (int x = x0; x < x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - centre.x;
      const float d2 = (dx * dx + dy * dy) * inv;
      // Skipping pixels outside the circle also keeps base above 0 for pow. Halfway out with power
      // 2 the strength is 0.5 * 0.5 = 0.25.
      if (d2 >= 1) continue;
      const float base = 1 - std::sqrt(d2);
      const float k = power == 2.0f ? base * base : std::pow(base, power);
      blendPixel(&c.px[index(c.width, x, y)], color, k, blend);
    }
  }
}

void radialGradient(Canvas& c, Pt centre, float r, std::span<const Stop> stops, Blend blend) {
  const int x0 = std::max(0, static_cast<int>(centre.x - r));
  const int x1 = std::min(c.width, static_cast<int>(centre.x + r) + 1);
  const int y0 = std::max(0, static_cast<int>(centre.y - r));
  const int y1 = std::min(c.height, static_cast<int>(centre.y + r) + 1);
  for (int y = y0; y < y1; ++y) {
    const float dy = static_cast<float>(y) + 0.5f - centre.y;
    for (int x = x0; x < x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - centre.x;
      const float t = std::sqrt(dx * dx + dy * dy) / r;
      if (t >= 1) continue;
      // Coverage is a full 1 up to r, so any softness at the rim has to come from the alpha of the
      // last stop.
      blendPixel(&c.px[index(c.width, x, y)], gradientAt(stops, t), 1.0f, blend);
    }
  }
}

void compose(Canvas& c, const Canvas& layer, int x, int y, float opacity) {
  for (int ly = 0; ly < layer.height; ++ly) {
    const int cy = y + ly;
    if (cy < 0 || cy >= c.height) continue;
    for (int lx = 0; lx < layer.width; ++lx) {
      const int cx = x + lx;
      if (cx < 0 || cx >= c.width) continue;
      const float* s = &layer.px[index(layer.width, lx, ly)];
      if (s[3] <= 0) continue;
      float* d = &c.px[index(c.width, cx, cy)];
      const float k = 1 - s[3] * opacity;
      // Both canvases are premultiplied, so one formula serves colour and alpha. A layer alpha of
      // 0.5 at opacity 0.5 adds a quarter of alpha and keeps 0.75 of what is below.
      for (int i = 0; i < 4; ++i) d[i] = s[i] * opacity + d[i] * k;
    }
  }
}

void plot(Canvas& c, int x, int y, Rgba color, float coverage, Blend blend) {
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
  blendPixel(&c.px[index(c.width, x, y)], color, coverage, blend);
}

void outline(Canvas& c, float width, Rgba color) {
  const int w = c.width, h = c.height;
  const int R = static_cast<int>(std::ceil(width + 1.0f));
  struct Tap {
    int dx, dy;
    float dist;
  };
  // Offsets are collected once for all pixels. Those at width + 1 or beyond are left out because
  // the largest reach is width + 1 and they would add nothing.
  std::vector<Tap> taps;
  for (int dy = -R; dy <= R; ++dy)
    for (int dx = -R; dx <= R; ++dx) {
      const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      if (d > 0 && d < width + 1.0f) taps.push_back({dx, dy, d});
    }
  // Only edge pixels spread the rim: any pixel outside is nearer to an edge pixel than to the
  // inside of the shape. A partly covered edge pixel has the shape's edge (a - 0.5) px beyond
  // its centre, which keeps the rim width even around curves.
  auto alpha = [&](int x, int y) { return c.px[index(w, x, y) + 3]; };
  // The rim is gathered apart from the canvas so that the alpha tests keep seeing the original
  // shape; painting at once would let the rim grow from itself.
  std::vector<float> rim(static_cast<std::size_t>(w) * h, 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float a = alpha(x, y);
      if (a <= 0.01f) continue;
      // Inside: every neighbour is at least as solid, so some edge pixel outranks this one.
      const float inner = a - 1e-3f;
      // Pixels on the canvas border are never skipped, as they lack a neighbour to compare with.
      if (x > 0 && y > 0 && x + 1 < w && y + 1 < h && alpha(x - 1, y) >= inner &&
          alpha(x + 1, y) >= inner && alpha(x, y - 1) >= inner && alpha(x, y + 1) >= inner)
        continue;
      const float reach = width + std::min(a, 1.0f);
      for (const Tap& t : taps) {
        const int sx = x + t.dx, sy = y + t.dy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        float& r = rim[static_cast<std::size_t>(sy) * w + sx];
        // Takes the strongest tap rather than a sum, so the rim does not thicken where many edge
        // pixels reach. For width 2, an opaque edge pixel gives 1 at distance 2 and about 0.76 at
        // distance 2.24; with alpha 0.5 the value at distance 2 is 0.5.
        r = std::max(r, clamp01(reach - t.dist));
      }
    }
  for (std::size_t i = 0; i < rim.size(); ++i)
    if (rim[i] > 0 && c.px[i * 4 + 3] < 0.999f)
      blendPixel(&c.px[i * 4], color, rim[i], Blend::Behind);
}

// Copies the shape's alpha, shifted by whole pixels, into a separate plane, blurs it and lays it
// behind the shape. What falls outside the canvas is lost.
void shadow(Canvas& c, float blurRadius, Pt offset, Rgba color) {
  const int w = c.width, h = c.height;
  std::vector<float> a(static_cast<std::size_t>(w) * h, 0.0f);
  const int ox = static_cast<int>(std::lround(offset.x)),
            oy = static_cast<int>(std::lround(offset.y));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x - ox, sy = y - oy;
      if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
      a[static_cast<std::size_t>(y) * w + x] = c.px[index(w, sx, sy) + 3];
    }
  // Converts the radius for three box passes: 10 gives a box radius of 6, and anything below 0.85
  // rounds to 0, which means no blur.
  boxBlur(a, w, h, static_cast<int>(std::lround(blurRadius / 1.7f)));
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] > 0) blendPixel(&c.px[i * 4], color, a[i], Blend::Behind);
}

// SplitMix64 step: a counter grows by an odd constant, so the state takes on every 64-bit value
// before repeating, and the mixed value's upper half is returned. Each call consumes one step, so
// an extra draw shifts all later results.
std::uint32_t Rng::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

float Rng::uniform(float lo, float hi) {
  // Uses 24 random bits over 2^24, so the fraction stays below 1.
  return lo + (hi - lo) * static_cast<float>(next() >> 8) / 16777216.0f;
}

int Rng::below(int n) {
  // Gives 0 to n - 1. For n of 0 or less it returns 0 without advancing the sequence.
  return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n));
}

float noise1(float x, std::uint32_t seed) {
  // Floor rather than a plain cast keeps cells aligned below zero: -0.25 lies in cell -1 with
  // fraction 0.75.
  const float fl = std::floor(x);
  const int i = static_cast<int>(fl);
  return lattice1(i, seed) + (lattice1(i + 1, seed) - lattice1(i, seed)) * fade(x - fl);
}

float noise2(float x, float y, std::uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int i = static_cast<int>(fx), j = static_cast<int>(fy);
  const float u = fade(x - fx), v = fade(y - fy);
  const float a = lattice2(i, j, seed), b = lattice2(i + 1, j, seed);
  const float cc = lattice2(i, j + 1, seed), d = lattice2(i + 1, j + 1, seed);
  // Interpolates along x on the upper and lower lattice rows, then between the two along y.
  return (a + (b - a) * u) + ((cc + (d - cc) * u) - (a + (b - a) * u)) * v;
}

// Sums noise with halving weights and divides by their total, so the result keeps the range of
// noise1; two octaves weigh 0.5 and 0.25 over 0.75. At least one octave is required, since norm
// would otherwise be 0. Each octave has its own seed, and the factor 2.03 keeps the lattices from
// lining up.
float fbm1(float x, std::uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise1(x, seed + static_cast<std::uint32_t>(o) * 1013u);
    norm += amp;
    amp *= 0.5f;
    x *= 2.03f;
  }
  return sum / norm;
}

float fbm2(float x, float y, std::uint32_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise2(x, y, seed + static_cast<std::uint32_t>(o) * 1013u);
    norm += amp;
    amp *= 0.5f;
    x *= 2.03f;
    y *= 2.03f;
  }
  return sum / norm;
}

// e0 and e1 must differ. With e0 above e1 the ramp falls instead: for 10 and 0, x = 10 gives 0 and
// x = 0 gives 1.
float smoothstep(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

}  // namespace sky::art
