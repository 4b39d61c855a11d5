// Geometry: points, affine transforms, paths and arcs.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/paint/draw.h"
#include "platform/paint/pixel_ops.h"

namespace sky::art {
using namespace pixel;

Pt lerp(Pt a, Pt b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The product applies q first and then p, so a chain of transforms reads from right to left.
Affine operator*(const Affine& p, const Affine& q) {
  return {p.a * q.a + p.c * q.b, p.b * q.a + p.d * q.b,          p.a * q.c + p.c * q.d,
          p.b * q.c + p.d * q.d, p.a * q.tx + p.c * q.ty + p.tx, p.b * q.tx + p.d * q.ty + p.ty};
}

// A zero determinant gives k = 0, so a collapsed transform inverts to all zeros and sends every
// point to the origin instead of dividing by zero.
Affine Affine::inverse() const {
  const float det = a * d - b * c;
  const float k = det != 0 ? 1.0f / det : 0.0f;
  Affine r{d * k, -b * k, -c * k, a * k, 0, 0};
  // The translation goes through the already inverted linear part, so r.a to r.d must be set
  // before these two lines.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// The root of the area scale is the geometric mean of the stretch: scaling by 2 and 8 gives 4.
// Mirroring does not change it.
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

// Opens a contour only when a point is about to be added. The reference is good until the next
// contour is appended, which may move the vector's storage.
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

Path& Path::quadTo(Pt ctrl, Pt p) {
  auto& c = current();
  // With no current point the curve starts at its own control point.
  const Pt s = c.empty() ? ctrl : c.back();
  // The control polygon is never shorter than the curve, so the segment count errs on the high
  // side.
  const float len = std::hypot(ctrl.x - s.x, ctrl.y - s.y) + std::hypot(p.x - ctrl.x, p.y - ctrl.y);
  const int n = segmentsFor(len);
  // Starts at 1 because the start point is normally in the contour already.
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

// Adds no closing point: fill() joins the last point to the first itself. The next point added
// starts a new contour.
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

// Appends to the open contour, so a straight edge links its last point to the start of the arc.
// Both ends are included, and a1 < a0 sweeps backwards.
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
  // About one point per 2 units along a circle of the larger radius: radius 10 gives 31 points.
  // The loop stops before n so that the first point is not repeated.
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
  // Keeps opposite corners from overlapping: a 10 by 4 rectangle asked for radius 5 gets 2. A
  // result of zero or less falls back to plain corners.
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

// Both half circles turn the same way whatever the direction from a to b, so overlapping capsules
// in one path add up instead of cancelling. The straight sides are the joins between the arcs.
Path& Path::capsule(Pt a, Pt b, float r) {
  open_ = false;
  const float ang = std::atan2(b.y - a.y, b.x - a.x);
  arcTo(b, r, r, ang - kPi / 2, ang + kPi / 2);
  arcTo(a, r, r, ang + kPi / 2, ang + 3 * kPi / 2);
  open_ = false;
  return *this;
}

// Flips the sign of the contour's area, so one lying inside another that winds the same way
// becomes a hole when filled.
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

std::vector<Pt> arcPoints(Pt c, float rx, float ry, float a0, float a1, int segments) {
  // A positive segment count is used as given and yields one point more than that, since both ends
  // are included.
  const int n = segments > 0 ? segments : segmentsFor(std::fabs(a1 - a0) * std::max(rx, ry)) + 2;
  std::vector<Pt> pts;
  pts.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  return pts;
}

}  // namespace sky::art
