// Whole-canvas operations: composing layers, outlines and blurred shadows.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/paint/draw.h"
#include "platform/paint/pixel_ops.h"

namespace sky::art {
using namespace pixel;

namespace {

// Separable box blur of one float plane, repeated for a near-Gaussian result.
void boxBlur(std::vector<float>& v, int w, int h, int r) {
  if (r <= 0) return;
  std::vector<float> tmp(v.size());
  const float inv = 1.0f / static_cast<float>(2 * r + 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      const float* src = &v[static_cast<std::size_t>(y) * w];
      float* dst = &tmp[static_cast<std::size_t>(y) * w];
      float sum = 0;
      for (int x = -r; x <= r; ++x) sum += (x >= 0 && x < w) ? src[x] : 0;
      for (int x = 0; x < w; ++x) {
        dst[x] = sum * inv;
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
      for (int i = 0; i < 4; ++i) d[i] = s[i] * opacity + d[i] * k;
    }
  }
}

void outline(Canvas& c, float width, Rgba color) {
  const int w = c.width, h = c.height;
  const int R = static_cast<int>(std::ceil(width + 1.0f));
  struct Tap {
    int dx, dy;
    float dist;
  };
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
  std::vector<float> rim(static_cast<std::size_t>(w) * h, 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float a = alpha(x, y);
      if (a <= 0.01f) continue;
      // Inside: every neighbour is at least as solid, so some edge pixel outranks this one.
      const float inner = a - 1e-3f;
      if (x > 0 && y > 0 && x + 1 < w && y + 1 < h && alpha(x - 1, y) >= inner &&
          alpha(x + 1, y) >= inner && alpha(x, y - 1) >= inner && alpha(x, y + 1) >= inner)
        continue;
      const float reach = width + std::min(a, 1.0f);
      for (const Tap& t : taps) {
        const int sx = x + t.dx, sy = y + t.dy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        float& r = rim[static_cast<std::size_t>(sy) * w + sx];
        r = std::max(r, clamp01(reach - t.dist));
      }
    }
  for (std::size_t i = 0; i < rim.size(); ++i)
    if (rim[i] > 0 && c.px[i * 4 + 3] < 0.999f)
      blendPixel(&c.px[i * 4], color, rim[i], Blend::Behind);
}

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
  boxBlur(a, w, h, static_cast<int>(std::lround(blurRadius / 1.7f)));
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] > 0) blendPixel(&c.px[i * 4], color, a[i], Blend::Behind);
}

}  // namespace sky::art
