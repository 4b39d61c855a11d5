#pragma once
// Small value types in world units: positions, directions, colours.
#include <algorithm>
#include <cmath>

namespace sky {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vec2 xy() const { return {x, y}; }
};

inline float distance(Vec3 a, Vec3 b) {
  return (a - b).magnitude();
}

/// Moves from `from` towards `to` by at most `maxStep`, landing on `to` when it is closer.
inline Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
  Vec3 d = to - from;
  float len = d.magnitude();
  if (len <= maxStep || len == 0.0f) return to;
  return from + d * (maxStep / len);
}

inline Vec3 lerpClamped(Vec3 a, Vec3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}

/// Unit vector, or zero for a vector of length 0.00001 or less.
inline Vec3 normalized(Vec3 v) {
  float len = v.magnitude();
  if (len <= 0.00001f) return {};
  return v * (1.0f / len);
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color x, Color y) = default;
};

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

}  // namespace sky
