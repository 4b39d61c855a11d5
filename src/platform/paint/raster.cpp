// Canvases and the scanline rasteriser: filling and stroking paths, single pixels.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/paint/draw.h"
#include "platform/paint/pixel_ops.h"

namespace sky::art {
using namespace pixel;

namespace {

// Exact-area scanline accumulation (signed area per cell, prefix-summed per row).
class Rasterizer {
 public:
  // The box is in device pixels. Two spare columns per row take the writes of an edge lying
  // exactly on x = w, which touches columns w and w + 1.
  Rasterizer(int x0, int y0, int w, int h)
      : x0_(x0),
        y0_(y0),
        w_(w),
        h_(h),
        stride_(w + 2),
        acc_(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(h), 0.0f) {}

  // Adds one directed edge. A contour must be fed as a closed loop, or the signed areas in a row
  // do not return to zero after its last edge.
  void line(Pt a, Pt b) {
    a = {a.x - static_cast<float>(x0_), a.y - static_cast<float>(y0_)};
    b = {b.x - static_cast<float>(x0_), b.y - static_cast<float>(y0_)};
    // Split where the segment leaves [0, w] horizontally, then clamp: area left of the box
    // still counts as cover for the cells inside it.
    const float W = static_cast<float>(w_);
    // Holds the start, up to two crossings and the end.
    float ts[4] = {0, 0, 0, 1};
    int n = 1;
    if (a.x != b.x) {
      for (float edge : {0.0f, W}) {
        float t = (edge - a.x) / (b.x - a.x);
        if (t > 0 && t < 1) ts[n++] = t;
      }
    }
    ts[n++] = 1;
    // A segment running leftwards meets the right edge first: from x = 15 to -5 with w = 10 the
    // crossings come out as 0.75 and 0.25 and need swapping.
    if (n == 4 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
    for (int i = 0; i + 1 < n; ++i) {
      Pt p = lerp(a, b, ts[i]), q = lerp(a, b, ts[i + 1]);
      // A piece outside the box becomes a vertical run along its border with the same height,
      // which keeps the cover it gives to the cells on its right.
      p.x = std::clamp(p.x, 0.0f, W);
      q.x = std::clamp(q.x, 0.0f, W);
      rawLine(p, q);
    }
  }

  // Call once per cell from x = 0 rightwards, with running starting at 0 for each row. The
  // absolute value makes the winding direction irrelevant, and the cap stops overlapping contours
  // from counting above full cover.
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

  void rawLine(Pt p0, Pt p1) {
    // A horizontal edge covers no height, and the slope below would divide by zero.
    if (p0.y == p1.y) return;
    float dir = 1;
    // Edges are walked downwards; dir remembers the original direction as the sign of the area.
    if (p0.y > p1.y) {
      std::swap(p0, p1);
      dir = -1;
    }
    const float H = static_cast<float>(h_);
    if (p1.y <= 0 || p0.y >= H) return;
    const float dxdy = (p1.x - p0.x) / (p1.y - p0.y);
    float x = p0.x;
    float ystart = p0.y;
    if (ystart < 0) {
      // Moves x along the slope to where the edge enters row 0.
      x -= ystart * dxdy;
      ystart = 0;
    }
    const int rowEnd = std::min(h_, static_cast<int>(std::ceil(p1.y)));
    for (int row = static_cast<int>(ystart); row < rowEnd; ++row) {
      const float fy = static_cast<float>(row);
      // Height of the edge inside this row, less than 1 in the rows where it starts or ends.
      const float dy = std::min(fy + 1, p1.y) - std::max(fy, ystart);
      if (dy <= 0) continue;
      const float W = static_cast<float>(w_);
      float xnext = std::clamp(x + dxdy * dy, 0.0f, W);
      x = std::clamp(x, 0.0f, W);
      const float d = dy * dir;
      float xa = std::min(x, xnext), xb = std::max(x, xnext);
      const float xaFloor = std::floor(xa);
      const int xai = static_cast<int>(xaFloor);
      const float xbCeil = std::ceil(xb);
      const int xbi = static_cast<int>(xbCeil);
      if (xbi <= xai + 1) {
        // The edge stays within one column, so its mean x splits the height between that cell and
        // the next. A full-height vertical edge at x = 2.25 adds 0.75 to column 2 and 0.25 to
        // column 3, and the running sum reads 0.75, then 1.
        const float xmf = 0.5f * (x + xnext) - xaFloor;
        add(row, xai, d - d * xmf);
        add(row, xai + 1, d * xmf);
      } else {
        // The edge crosses several columns: s is the share of its height spent per column, and a0
        // and am are the triangles in the first and last. From x = 0.5 to 2.5 over a full row the
        // cells get 0.0625, 0.4375, 0.4375 and 0.0625. They add up to 1, so everything further
        // right is fully covered.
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
  std::vector<float> acc_;
};

// Paint evaluated along rows in device pixels: the inverse transform is affine, so linear
// gradients reduce to a plane and radial ones step their local point per pixel.
struct RowPaint {
  // Held by reference, so the paint must outlive this object.
  const Paint& paint;
  Affine inv;
  float ta = 0, tb = 0, tc = 0;  // linear: t = ta x + tb y + tc

  // Gradient points are in the same space as the path before the canvas transform, which is why
  // device pixels are taken back through the inverse.
  RowPaint(const Paint& p, const Affine& xf) : paint(p), inv(xf.inverse()) {
    if (p.kind == Paint::Kind::Linear) {
      const float dx = p.p1.x - p.p0.x, dy = p.p1.y - p.p0.y;
      const float len2 = dx * dx + dy * dy;
      // Dividing by the squared length makes t run from 0 at p0 to 1 at p1. If both points
      // coincide, t is 0 everywhere and the fill is plain c0.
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

// Blend mode and paint kind are template parameters so that neither is chosen again for each
// pixel. The rasteriser's box must lie inside the canvas, as rows are written without a check.
template <Blend kBlend, Paint::Kind kKind>
void compositeAs(Canvas& c, const Rasterizer& r, const RowPaint& paint) {
  const Paint& p = paint.paint;
  for (int y = 0; y < r.h(); ++y) {
    float running = 0;
    const int py = r.y0() + y;
    // Paint is sampled at pixel centres, hence the half.
    const float fy = static_cast<float>(py) + 0.5f;
    float* row = &c.px[index(c.width, 0, py)];
    const float fx0 = static_cast<float>(r.x0()) + 0.5f;
    // Computed afresh for each row, so rounding from the repeated additions does not build up down
    // the image.
    float t = paint.ta * fx0 + paint.tb * fy + paint.tc;
    for (int x = 0; x < r.w(); ++x, t += paint.ta) {
      const float cov = r.coverageRow(y, x, running);
      // The running sum has already been advanced by this point; skipping before coverageRow()
      // would spoil the rest of the row.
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

}  // namespace

Canvas::Canvas(int w, int h)
    : width(w),
      height(h),
      px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0.0f) {}

Canvas::Canvas(int w, int h, std::vector<float>&& storage)
    : width(w), height(h), px(std::move(storage)) {
  // Resizing keeps old values in reused storage, so the whole buffer has to be cleared afterwards.
  px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::memset(px.data(), 0, px.size() * sizeof(float));
}

Image Canvas::toImage() const {
  Image img;
  img.width = width;
  img.height = height;
  img.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  toImageRows(img, 0, height);
  return img;
}

void Canvas::toImageRows(Image& img, int y0, int y1) const {
  y0 = std::max(0, y0);
  y1 = std::min(height, y1);
  if (y0 >= y1) return;
  const std::size_t first = static_cast<std::size_t>(y0) * static_cast<std::size_t>(width);
  const std::size_t n = static_cast<std::size_t>(y1 - y0) * static_cast<std::size_t>(width);
  const float* p = px.data() + first * 4;
  std::uint32_t* out = img.pixels.data() + first;
  // Most pixels are fully clear (sprites) or fully opaque (backgrounds): those skip the divide.
  auto byte = [](float v) {
    return static_cast<std::uint32_t>(static_cast<int>(v * 255.0f + 0.5f));
  };
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const float a = p[3];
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
}

// Moves the path to device space, rasterises the part of its bounding box that lies on the canvas,
// then blends the paint through the coverage. All contours share one accumulator, so overlaps and
// holes are settled before any pixel is blended.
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
    // The modulo joins the last point back to the first, so open contours are filled as if closed.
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

// Builds one capsule per segment, which gives round ends and joints. They go through a single
// fill, so a translucent colour does not darken where segments meet. Width is in path units and
// scales with the canvas transform.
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
    // A segment this short has no reliable direction and is left out.
    if (std::hypot(b.x - a.x, b.y - a.y) < 1e-4f) continue;
    p.capsule(a, b, r);
  }
  fill(c, p, paint, blend);
}

void strokeLine(Canvas& c, Pt a, Pt b, float width, const Paint& paint, Blend blend) {
  const Pt pts[2] = {a, b};
  stroke(c, pts, width, paint, blend);
}

// Takes device pixels and ignores the canvas transform. Positions off the canvas are dropped.
void plot(Canvas& c, int x, int y, Rgba color, float coverage, Blend blend) {
  if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
  blendPixel(&c.px[index(c.width, x, y)], color, coverage, blend);
}

}  // namespace sky::art
