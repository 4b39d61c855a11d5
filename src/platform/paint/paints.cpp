// Colour sources: gradients, paints and the gradient and glow fills.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/paint/draw.h"
#include "platform/paint/pixel_ops.h"

namespace sky::art {
using namespace pixel;

Rgba gradientAt(std::span<const Stop> stops, float t) {
  if (stops.empty()) return {};
  if (t <= stops.front().at) return stops.front().color;
  for (std::size_t i = 1; i < stops.size(); ++i) {
    // Getting here means t is past stop i - 1, so two stops at the same place make a hard edge:
    // exactly on it the earlier colour is used, just beyond it the later. Between stops at 0.2 and
    // 0.6, t = 0.3 gives u = 0.25.
    if (t <= stops[i].at) {
      const float span = stops[i].at - stops[i - 1].at;
      const float u = span > 0 ? (t - stops[i - 1].at) / span : 1.0f;
      return mix(stops[i - 1].color, stops[i].color, u);
    }
  }
  return stops.back().color;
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

Rgba Paint::at(Pt p) const {
  switch (kind) {
    case Kind::Solid:
      return c0;
    case Kind::Linear: {
      const float dx = p1.x - p0.x, dy = p1.y - p0.y;
      const float len2 = dx * dx + dy * dy;
      // Projects p onto the line from p0 to p1, so moving across the line changes nothing: with p0
      // (0, 0) and p1 (10, 0), the point (2.5, 7) gives 0.25. Coinciding end points give c0
      // everywhere.
      const float t = len2 > 0 ? ((p.x - p0.x) * dx + (p.y - p0.y) * dy) / len2 : 0.0f;
      return mix(c0, c1, clamp01(t));
    }
    case Kind::Radial: {
      const float dx = p.x - p0.x, dy = p.y - p0.y;
      // Radius must not be zero. Past it, the clamp below carries the outer colour on without end.
      const float t = std::sqrt(dx * dx + dy * dy) / radius;
      return mix(c0, c1, clamp01(t));
    }
  }
  return c0;
}

void verticalGradient(Canvas& c, std::span<const Stop> stops) {
  for (int y = 0; y < c.height; ++y) {
    // Sampled at row centres: a height of 4 gives t = 0.125, 0.375, 0.625 and 0.875.
    const Rgba col =
        gradientAt(stops, (static_cast<float>(y) + 0.5f) / static_cast<float>(c.height));
    const float a = col.a;
    float* row = &c.px[index(c.width, 0, y)];
    for (int x = 0; x < c.width; ++x) {
      // Overwrites the pixel instead of blending, so the premultiplying has to happen here.
      row[x * 4 + 0] = col.r * a;
      row[x * 4 + 1] = col.g * a;
      row[x * 4 + 2] = col.b * a;
      row[x * 4 + 3] = a;
    }
  }
}

void glow(Canvas& c, Pt centre, float r, Rgba color, float power, Blend blend) {
  // Clips the light's bounding box to the canvas, with x1 and y1 exclusive. The cast truncates
  // towards zero, and max turns negative starts into 0.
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
      if (d2 >= 1) continue;
      // Falls from 1 at the centre to 0 at the rim: halfway out it is 0.5, which the default power
      // makes 0.25. Squaring directly spares a pow call per pixel.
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
      // Unlike a radial Paint, nothing is drawn from r outwards. Coverage inside is full, so the
      // rim is soft only if the last stops fade out.
      if (t >= 1) continue;
      blendPixel(&c.px[index(c.width, x, y)], gradientAt(stops, t), 1.0f, blend);
    }
  }
}

}  // namespace sky::art
