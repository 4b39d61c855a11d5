#include "platform/core/trig.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace sky::trig {
namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 in two parts, the first with 33 bits so that k times it is exact for k below 2^20.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoPi = 6.28318530717958623200e+00;
constexpr double kReduceLimit = 1048576.0;  // 2^20

// Taylor series on |r| <= pi/4, highest term first: the first term left out is below 1e-19 there.
// sin r = r + r^3 * (-1/3! + r^2/5! - ...), cos r = 1 - r^2 * (1/2! - r^2/4! + ...).
constexpr double kSinTerms[] = {
    1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0, -1.0 / 39916800.0,
    1.0 / 362880.0,          -1.0 / 5040.0,          1.0 / 120.0,        -1.0 / 6.0};
constexpr double kCosTerms[] = {1.0 / 6402373705728000.0,
                                -1.0 / 20922789888000.0,
                                1.0 / 87178291200.0,
                                -1.0 / 479001600.0,
                                1.0 / 3628800.0,
                                -1.0 / 40320.0,
                                1.0 / 720.0,
                                -1.0 / 24.0,
                                0.5};

template <std::size_t N>
double horner(const double (&terms)[N], double x) {
  double p = terms[0];
  for (std::size_t i = 1; i < N; ++i) p = p * x + terms[i];
  return p;
}

double sinNear(double r) {
  double r2 = r * r;
  return r + r * r2 * horner(kSinTerms, r2);
}

double cosNear(double r) {
  double r2 = r * r;
  return 1.0 - r2 * horner(kCosTerms, r2);
}

// x = k*pi/2 + r with |r| <= pi/4 (a little more past 2^19); returns k mod 4.
int reduce(float x, double& r) {
  double d = x;
  if (std::fabs(d) >= kReduceLimit) d = std::fmod(d, kTwoPi);
  double k = std::floor(d * kTwoOverPi + 0.5);
  r = (d - k * kHalfPiHigh) - k * kHalfPiLow;
  double quarter = k - 4.0 * std::floor(k * 0.25);
  return static_cast<int>(quarter);
}

// atan(t) for t in [0, 1]: halved twice (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) to at most
// tan(pi/16), where the series' first term left out is below 1e-20.
double atanUnit(double t) {
  for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  double t2 = t * t;
  double q = 0.0;  // -1/3 + t2/5 - t2^2/7 + ...
  for (int n = 13; n >= 1; --n) q = q * t2 + (n % 2 ? -1.0 : 1.0) / (2 * n + 1);
  return 4.0 * (t + t * t2 * q);
}

}  // namespace

float sin(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  if (x == 0.0f) return x;  // the series would lose the sign of -0
  double r;
  switch (reduce(x, r)) {
    case 0:
      return static_cast<float>(sinNear(r));
    case 1:
      return static_cast<float>(cosNear(r));
    case 2:
      return static_cast<float>(-sinNear(r));
    default:
      return static_cast<float>(-cosNear(r));
  }
}

float cos(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  double r;
  switch (reduce(x, r)) {
    case 0:
      return static_cast<float>(cosNear(r));
    case 1:
      return static_cast<float>(-sinNear(r));
    case 2:
      return static_cast<float>(-cosNear(r));
    default:
      return static_cast<float>(sinNear(r));
  }
}

void sinCos(float x, float& s, float& c) {
  s = sin(x);
  c = cos(x);
}

float atan2(float y, float x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
  double a;
  if (ay == 0.0) {
    a = 0.0;
  } else if (std::isinf(ax) && std::isinf(ay)) {
    a = kHalfPi / 2.0;
  } else if (ay <= ax) {
    a = atanUnit(ay / ax);
  } else {
    a = kHalfPi - atanUnit(ax / ay);
  }
  if (std::signbit(x)) a = kPi - a;
  return static_cast<float>(std::signbit(y) ? -a : a);
}

}  // namespace sky::trig
