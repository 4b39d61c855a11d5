// The autoplayer's draws: a newcomer's reactions come out as its figures say over many draws
// (fixed seeds, bounds a few standard errors wide), and the trained profiles draw nothing.
#include "app/human_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sky {
namespace {

struct Summary {
  double mean = 0, sd = 0, median = 0, slow = 0;  // slow: the share of draws of 0.8 s or more
};

Summary summarise(std::vector<double> xs) {
  Summary s;
  const double n = static_cast<double>(xs.size());
  for (double x : xs) s.mean += x / n;
  for (double x : xs) s.sd += (x - s.mean) * (x - s.mean) / (n - 1);
  s.sd = std::sqrt(s.sd);
  for (double x : xs) s.slow += (x >= 0.8) / n;
  std::nth_element(xs.begin(), xs.begin() + static_cast<long>(xs.size() / 2), xs.end());
  s.median = xs[xs.size() / 2];
  return s;
}

TEST(HumanNoiseTest, ANovicesReactionsFollowItsExGaussianWithHesitations) {
  const SkillProfile p = *skillProfileNamed("novice");
  const double m = (p.hesitationMin + p.hesitationMax) / 2, w = p.hesitationMax - p.hesitationMin;
  const double q = p.hesitationChance;
  struct Case {
    bool hesitates;
    double mean, variance, slowLeast, slowMost;
  };
  const double exVariance = p.reactionSpread * p.reactionSpread + p.reactionTail * p.reactionTail;
  // The ex-Gaussian's tail beyond 0.8 s is a few per cent; nearly every hesitation lands there.
  const double tail = std::exp(-(0.8 - p.reactionTime) / p.reactionTail);
  const Case cases[] = {
      {false, p.reactionTime + p.reactionTail, exVariance, 0.5 * tail, 2 * tail},
      {true, p.reactionTime + p.reactionTail + q * m,
       exVariance + q * (m * m + w * w / 12) - q * q * m * m, 0.85 * q, q + 2 * tail}};
  for (const Case& c : cases) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << "hesitates " << c.hesitates << " seed " << seed);
      HumanNoise noise(seed);
      std::vector<double> draws(20000);
      for (double& d : draws) d = noise.reaction(p, c.hesitates);
      const Summary s = summarise(draws);
      EXPECT_NEAR(s.mean, c.mean, 0.01);
      EXPECT_NEAR(s.sd, std::sqrt(c.variance), 0.06 * std::sqrt(c.variance));
      // A long right tail: half the reactions are quicker than the mean by a good margin.
      EXPECT_LT(s.median, s.mean - 0.15 * p.reactionTail);
      EXPECT_GE(s.slow, c.slowLeast);
      EXPECT_LE(s.slow, c.slowMost);
      EXPECT_GE(*std::min_element(draws.begin(), draws.end()), 0.1);
    }
  }
}

TEST(HumanNoiseTest, TheNormalDrawsHaveUnitSpreadAndTrainedProfilesDrawNoReaction) {
  HumanNoise noise(9);
  std::vector<double> draws(20000);
  for (double& d : draws) d = noise.gaussian();
  const Summary s = summarise(draws);
  EXPECT_NEAR(s.mean, 0, 0.03);
  EXPECT_NEAR(s.sd, 1, 0.03);
  for (const char* name : {"perfect", "skilled", "casual"}) {
    const SkillProfile p = *skillProfileNamed(name);
    HumanNoise a(4), b(4);
    EXPECT_DOUBLE_EQ(a.reaction(p), p.reactionTime) << name;
    // Their runs stay as they were: the reaction took nothing from the stream.
    EXPECT_EQ(a.gaussian(), b.gaussian()) << name;
  }
}

}  // namespace
}  // namespace sky
