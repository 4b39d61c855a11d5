// The game's own sine, cosine and arc tangent: exact where the answer is known, symmetric, within
// a bound of the exact value over a seeded sweep, and the ones the physics library really calls.
#include "platform/core/trig.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace sky {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kPiF = 3.14159265358979323846f;

// The same bits, with any NaN equal to any other and +0 apart from -0.
bool same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) ||
         std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The error of `got` in units in the last place of the float nearest `exact`.
double ulps(float got, long double exact) {
  const float nearest = static_cast<float>(exact);
  const float next = std::nextafter(std::fabs(nearest), kInf);
  const long double ulp = static_cast<long double>(next) - std::fabs(nearest);
  return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

TEST(Trig, KnownValuesAndTheCLibrarysSpecialCases) {
  struct Case {
    const char* what;
    float got;
    float want;
  };
  const Case cases[] = {
      {"sin 0", trig::sin(0.0f), 0.0f},
      {"sin -0 keeps the sign", trig::sin(-0.0f), -0.0f},
      {"sin of the smallest float", trig::sin(1e-45f), 1e-45f},
      {"sin 1e-5 is its argument", trig::sin(1e-5f), 1e-5f},
      {"sin pi/2", trig::sin(kPiF / 2), 1.0f},
      {"sin pi/6", trig::sin(0.52359877f), 0.5f},
      {"sin -pi/2", trig::sin(-kPiF / 2), -1.0f},
      {"cos 0", trig::cos(0.0f), 1.0f},
      {"cos -0", trig::cos(-0.0f), 1.0f},
      {"cos pi", trig::cos(kPiF), -1.0f},
      {"cos pi/3", trig::cos(1.0471976f), 0.49999997f},
      {"sin inf", trig::sin(kInf), kNaN},
      {"cos -inf", trig::cos(-kInf), kNaN},
      {"sin NaN", trig::sin(kNaN), kNaN},
      {"atan2 0, 1", trig::atan2(0.0f, 1.0f), 0.0f},
      {"atan2 -0, 1", trig::atan2(-0.0f, 1.0f), -0.0f},
      {"atan2 0, -1", trig::atan2(0.0f, -1.0f), kPiF},
      {"atan2 -0, -1", trig::atan2(-0.0f, -1.0f), -kPiF},
      {"atan2 0, -0", trig::atan2(0.0f, -0.0f), kPiF},
      {"atan2 -0, 0", trig::atan2(-0.0f, 0.0f), -0.0f},
      {"atan2 1, 0", trig::atan2(1.0f, 0.0f), kPiF / 2},
      {"atan2 -1, -0", trig::atan2(-1.0f, -0.0f), -kPiF / 2},
      {"atan2 1, 1", trig::atan2(1.0f, 1.0f), kPiF / 4},
      {"atan2 -1, -1", trig::atan2(-1.0f, -1.0f), -3 * kPiF / 4},
      {"atan2 inf, inf", trig::atan2(kInf, kInf), kPiF / 4},
      {"atan2 -inf, -inf", trig::atan2(-kInf, -kInf), -3 * kPiF / 4},
      {"atan2 inf, 5", trig::atan2(kInf, 5.0f), kPiF / 2},
      {"atan2 2, inf", trig::atan2(2.0f, kInf), 0.0f},
      {"atan2 2, -inf", trig::atan2(2.0f, -kInf), kPiF},
      {"atan2 -2, -inf", trig::atan2(-2.0f, -kInf), -kPiF},
      {"atan2 NaN, 1", trig::atan2(kNaN, 1.0f), kNaN},
      {"atan2 1, NaN", trig::atan2(1.0f, kNaN), kNaN},
      {"atan2 tiny over huge", trig::atan2(1e-30f, 1e30f), 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(same(c.got, c.want)) << c.what << ": " << c.got << " want " << c.want;
}

TEST(Trig, SymmetricAndWithinHalfAnUlpOfTheExactValueOverASeededSweep) {
  struct Range {
    const char* what;
    float lo, hi;
  };
  const Range ranges[] = {{"a turn each way", -6.3f, 6.3f},
                          {"near zero", -1e-3f, 1e-3f},
                          {"many turns (a spinning body)", -1e4f, 1e4f},
                          {"up to 2^20", -1048575.0f, 1048575.0f}};
  std::mt19937 rng(20270102);
  for (const Range& r : ranges) {
    double worstSin = 0, worstCos = 0, worstAtan = 0;
    for (int i = 0; i < 20000; ++i) {
      // From the generator's bits, not a distribution: the same numbers with every library.
      const double u = static_cast<double>(rng()) / 4294967296.0;
      const float x = static_cast<float>(r.lo + (static_cast<double>(r.hi) - r.lo) * u);
      const float y =
          static_cast<float>(r.lo + (static_cast<double>(r.hi) - r.lo) * (rng() / 4294967296.0));
      ASSERT_TRUE(same(trig::sin(-x), -trig::sin(x))) << r.what << " sin " << x;
      ASSERT_TRUE(same(trig::cos(-x), trig::cos(x))) << r.what << " cos " << x;
      ASSERT_TRUE(same(trig::atan2(-y, x), -trig::atan2(y, x)))
          << r.what << " atan2 " << y << ", " << x;
      worstSin = std::max(worstSin, ulps(trig::sin(x), sinl(static_cast<long double>(x))));
      worstCos = std::max(worstCos, ulps(trig::cos(x), cosl(static_cast<long double>(x))));
      worstAtan =
          std::max(worstAtan, ulps(trig::atan2(y, x), atan2l(static_cast<long double>(y), x)));
    }
    // Rounded once from a double within a few of its own ulps: a correctly rounded float but for
    // values a hair from halfway between two floats.
    EXPECT_LE(worstSin, 0.501) << r.what;
    EXPECT_LE(worstCos, 0.501) << r.what;
    EXPECT_LE(worstAtan, 0.501) << r.what;
  }
}

TEST(Trig, EveryProgramOfTheGameResolvesTheCLibrarysNamesToTheGamesOwn) {
  // What the shared physics library binds to: the first definition in the process's lookup order.
  using Unary = float (*)(float);
  using Binary = float (*)(float, float);
  using Both = void (*)(float, float*, float*);
  auto sinf = reinterpret_cast<Unary>(dlsym(RTLD_DEFAULT, "sinf"));
  auto cosf = reinterpret_cast<Unary>(dlsym(RTLD_DEFAULT, "cosf"));
  auto sincosf = reinterpret_cast<Both>(dlsym(RTLD_DEFAULT, "sincosf"));
  auto atan2f = reinterpret_cast<Binary>(dlsym(RTLD_DEFAULT, "atan2f"));
  ASSERT_TRUE(sinf && cosf && sincosf && atan2f);
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const float x = static_cast<float>((rng() / 4294967296.0 - 0.5) * 20.0);
    const float y = static_cast<float>((rng() / 4294967296.0 - 0.5) * 20.0);
    float s = 0, c = 0;
    sincosf(x, &s, &c);
    ASSERT_TRUE(same(sinf(x), trig::sin(x)) && same(s, trig::sin(x))) << x;
    ASSERT_TRUE(same(cosf(x), trig::cos(x)) && same(c, trig::cos(x))) << x;
    ASSERT_TRUE(same(atan2f(y, x), trig::atan2(y, x))) << y << ", " << x;
  }
}

}  // namespace
}  // namespace sky
