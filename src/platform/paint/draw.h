#pragma once
// A small antialiased vector painter over a float canvas. Shapes are paths (flattened to
// polygons) filled with exact-area coverage, so edges stay smooth at any size.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/paint/image.h"

namespace sky::art {

/// A point in canvas pixels, y down. Pixel (i, j) covers [i, i+1) x [j, j+1).
struct Pt {
  float x = 0, y = 0;
  friend Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
  friend Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
  friend Pt operator*(Pt a, float s) { return {a.x * s, a.y * s}; }
};
Pt lerp(Pt a, Pt b, float t);

/// Straight (not premultiplied) colour, channels 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};
constexpr Rgba rgb(std::uint32_t hex, float alpha = 1.0f) {
  return {static_cast<float>((hex >> 16) & 0xffu) / 255.0f,
          static_cast<float>((hex >> 8) & 0xffu) / 255.0f, static_cast<float>(hex & 0xffu) / 255.0f,
          alpha};
}
inline Rgba mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}
/// Towards white, alpha kept.
inline Rgba lighten(Rgba c, float t) {
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
/// Towards black, alpha kept.
inline Rgba darken(Rgba c, float t) {
  return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a};
}
inline Rgba withAlpha(Rgba c, float a) {
  return {c.r, c.g, c.b, a};
}

struct Stop {
  float at;
  Rgba color;
};
/// Colour of a piecewise-linear gradient at t (stops sorted by `at`).
Rgba gradientAt(std::span<const Stop> stops, float t);

/// x' = a x + c y + tx, y' = b x + d y + ty. `p * q` applies q first.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Pt apply(Pt p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine inverse() const;
  float scaleFactor() const;  // geometric mean of the axis scales
  friend Affine operator*(const Affine& p, const Affine& q);
  static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine scale(float s) { return scale(s, s); }
  static Affine rotate(float radians);
  static Affine rotateAbout(Pt centre, float radians);
};

/// Premultiplied float RGBA canvas with a current transform applied to everything drawn.
struct Canvas {
  int width = 0, height = 0;
  std::vector<float> px;  // 4 floats per pixel, premultiplied
  Affine xf;

  Canvas(int w, int h);
  /// Reuses `storage` (cleared to transparent) to spare a fresh allocation per sprite.
  Canvas(int w, int h, std::vector<float>&& storage);
  float alphaAt(int x, int y) const {
    return px[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
  }
  Image toImage() const;
  /// Rows [y0, y1) of toImage() into `out`, already sized: a large picture over several calls.
  void toImageRows(Image& out, int y0, int y1) const;
};

/// Restores the canvas transform when it goes out of scope.
class XfScope {
 public:
  XfScope(Canvas& c, const Affine& local) : c_(c), saved_(c.xf) { c.xf = saved_ * local; }
  ~XfScope() { c_.xf = saved_; }
  XfScope(const XfScope&) = delete;
  XfScope& operator=(const XfScope&) = delete;

 private:
  Canvas& c_;
  Affine saved_;
};

/// Closed contours; overlapping contours of the same winding add up, opposite windings cut.
class Path {
 public:
  Path& moveTo(Pt p);
  Path& lineTo(Pt p);
  Path& quadTo(Pt ctrl, Pt p);
  Path& cubicTo(Pt c1, Pt c2, Pt p);
  Path& close();
  Path& poly(std::span<const Pt> pts);
  Path& poly(std::initializer_list<Pt> pts) {
    return poly(std::span<const Pt>(pts.begin(), pts.size()));
  }
  Path& circle(Pt c, float r) { return ellipse(c, r, r); }
  Path& ellipse(Pt c, float rx, float ry, float rotation = 0);
  /// Arc points from angle a0 to a1 (radians, y down so positive turns clockwise).
  Path& arcTo(Pt c, float rx, float ry, float a0, float a1);
  Path& roundRect(float x0, float y0, float x1, float y1, float r);
  Path& capsule(Pt a, Pt b, float r);
  Path& reverseLast();  // flips the winding of the last contour: a hole when inside another
  Path& add(const Path& other);
  Path transformed(const Affine& t) const;
  const std::vector<std::vector<Pt>>& contours() const { return contours_; }

 private:
  std::vector<Pt>& current();
  std::vector<std::vector<Pt>> contours_;
  bool open_ = false;
};

struct Paint {
  enum class Kind { Solid, Linear, Radial };
  Kind kind = Kind::Solid;
  Rgba c0, c1;
  Pt p0, p1;
  float radius = 1;

  Paint() = default;
  Paint(Rgba c) : c0(c), c1(c) {}  // NOLINT: a colour is a solid paint
  static Paint linear(Pt a, Rgba ca, Pt b, Rgba cb);
  static Paint radial(Pt centre, float r, Rgba inner, Rgba outer);
  Rgba at(Pt p) const;
};

enum class Blend {
  Over,    // normal painting
  Atop,    // only where the canvas already has paint; keeps its alpha (shading, highlights)
  Add,     // light: adds colour and alpha
  Erase,   // cuts the shape out
  Behind,  // paints under what is there (outlines, shadows)
};

void fill(Canvas& c, const Path& path, const Paint& paint, Blend blend = Blend::Over);
/// Round-capped, round-joined polyline of the given width.
void stroke(Canvas& c, std::span<const Pt> pts, float width, const Paint& paint,
            Blend blend = Blend::Over, bool closed = false);
void strokeLine(Canvas& c, Pt a, Pt b, float width, const Paint& paint, Blend blend = Blend::Over);
/// Points of an elliptic arc, for strokes.
std::vector<Pt> arcPoints(Pt c, float rx, float ry, float a0, float a1, int segments = 0);

/// Fills the whole canvas, top to bottom, with an opaque vertical gradient.
void verticalGradient(Canvas& c, std::span<const Stop> stops);
/// A soft round light: alpha falls from `color.a` at the centre to 0 at radius r, shaped by
/// `power` (higher is tighter). Drawn in canvas pixels (ignores the transform).
void glow(Canvas& c, Pt centre, float r, Rgba color, float power = 2.0f, Blend blend = Blend::Add);
/// A gradient in rings around `centre` out to radius r (t = distance / r), canvas pixels.
void radialGradient(Canvas& c, Pt centre, float r, std::span<const Stop> stops,
                    Blend blend = Blend::Over);
/// Paints `layer` over `c` with its top-left corner at (x, y) in canvas pixels.
void compose(Canvas& c, const Canvas& layer, int x, int y, float opacity = 1.0f);
/// One pixel, in canvas pixels; coverage scales the colour's alpha.
void plot(Canvas& c, int x, int y, Rgba color, float coverage = 1.0f, Blend blend = Blend::Over);
/// A dark rim around everything painted so far, `width` canvas pixels wide.
void outline(Canvas& c, float width, Rgba color);
/// A blurred copy of the silhouette, offset and painted behind (drop shadow or halo).
void shadow(Canvas& c, float blurRadius, Pt offset, Rgba color);

/// Deterministic generator for scattering details (stars, droplets).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint32_t next();
  float uniform(float lo, float hi);
  int below(int n);

 private:
  std::uint64_t state_;
};

/// Smooth value noise in [0, 1].
float noise1(float x, std::uint32_t seed);
float noise2(float x, float y, std::uint32_t seed);
float fbm1(float x, std::uint32_t seed, int octaves);
float fbm2(float x, float y, std::uint32_t seed, int octaves);

float smoothstep(float e0, float e1, float x);
constexpr float kPi = 3.14159265358979f;
constexpr float deg(float d) {
  return d * kPi / 180.0f;
}

}  // namespace sky::art
