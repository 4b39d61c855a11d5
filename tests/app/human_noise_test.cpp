// The autoplayer's draws: the novice's and the skilled player's reactions come out as their
// figures say over many draws (fixed seeds, bounds a few standard errors wide), and the profiles
// with a fixed reaction draw nothing.
#include "app/human_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sky {
namespace {

struct Summary {
  std::vector<double> sorted;
  double mean = 0, sd = 0, median = 0;
  /// The share of draws of `at` seconds or more.
  double slow(double at) const {
    const auto from = std::lower_bound(sorted.begin(), sorted.end(), at);
    return static_cast<double>(sorted.end() - from) / static_cast<double>(sorted.size());
  }
};

Summary summarise(std::vector<double> xs) {
  Summary s;
  const double n = static_cast<double>(xs.size());
  for (double x : xs) s.mean += x / n;
  for (double x : xs) s.sd += (x - s.mean) * (x - s.mean) / (n - 1);
  s.sd = std::sqrt(s.sd);
  std::sort(xs.begin(), xs.end());
  s.median = xs[xs.size() / 2];
  s.sorted = std::move(xs);
  return s;
}

// The ex-Gaussian's distribution function: a normal of mean mu and deviation sigma plus an
// exponential of mean tau.
double exGaussianCdf(double x, double mu, double sigma, double tau) {
  auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  const double z = (x - mu) / sigma;
  return phi(z) -
         std::exp(-(x - mu) / tau + sigma * sigma / (2 * tau * tau)) * phi(z - sigma / tau);
}

double exGaussianMedian(double mu, double sigma, double tau) {
  double lo = mu - 5 * sigma, hi = mu + 10 * tau;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (exGaussianCdf(mid, mu, sigma, tau) < 0.5 ? lo : hi) = mid;
  }
  return lo;
}

// Every profile that draws its reactions: the novice's long tail and hesitations, the skilled
// player's quick reactions with a small tail and rare lapses.
TEST(HumanNoiseTest, DrawnReactionsFollowTheProfilesExGaussianWithHesitations) {
  for (const char* name : {"novice", "skilled"}) {
    const SkillProfile p = *skillProfileNamed(name);
    ASSERT_TRUE(p.drawsReaction()) << name;
    const double mu = p.reactionTime, sigma = p.reactionSpread, tau = p.reactionTail;
    const double m = (p.hesitationMin + p.hesitationMax) / 2, w = p.hesitationMax - p.hesitationMin;
    const double q = p.hesitationChance;
    struct Case {
      bool hesitates;
      double mean, variance, slowLeast, slowMost;
    };
    const double exVariance = sigma * sigma + tau * tau;
    // "Slow": at least the shortest hesitation past the normal part's mean. The ex-Gaussian
    // alone lands there now and then; nearly every hesitation does.
    const double slowAt = mu + p.hesitationMin;
    const double tail = 1 - exGaussianCdf(slowAt, mu, sigma, tau);
    const Case cases[] = {
        {false, mu + tau, exVariance, 0.5 * tail, 2 * tail + 0.001},
        {true, mu + tau + q * m, exVariance + q * (m * m + w * w / 12) - q * q * m * m, 0.85 * q,
         q + 2 * tail + 0.001}};
    for (const Case& c : cases) {
      for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message()
                     << name << " hesitates " << c.hesitates << " seed " << seed);
        HumanNoise noise(seed);
        std::vector<double> draws(20000);
        for (double& d : draws) d = noise.reaction(p, c.hesitates);
        const Summary s = summarise(draws);
        EXPECT_NEAR(s.mean, c.mean, 0.01);
        EXPECT_NEAR(s.sd, std::sqrt(c.variance), 0.06 * std::sqrt(c.variance));
        // A long right tail: half the reactions are quicker than the mean by a good margin.
        EXPECT_LT(s.median, s.mean - 0.15 * tau);
        EXPECT_GE(s.slow(slowAt), c.slowLeast);
        EXPECT_LE(s.slow(slowAt), c.slowMost);
        EXPECT_GE(*std::min_element(draws.begin(), draws.end()), 0.1);
        if (c.hesitates) continue;
        // The shape itself: the median where the ex-Gaussian puts it, and as many reactions
        // three tails past the normal part as it says: a normal of the same spread has about
        // half as many.
        EXPECT_NEAR(s.median, exGaussianMedian(mu, sigma, tau), 0.004);
        const double beyond = 1 - exGaussianCdf(mu + 3 * tau, mu, sigma, tau);
        EXPECT_NEAR(s.slow(mu + 3 * tau), beyond, 0.006);
      }
    }
    // Another seed, other reactions; the same seed, the same ones.
    HumanNoise a(1), b(2), again(1);
    std::vector<double> fromA, fromB, fromAgain;
    for (int i = 0; i < 50; ++i) {
      fromA.push_back(a.reaction(p));
      fromB.push_back(b.reaction(p));
      fromAgain.push_back(again.reaction(p));
    }
    EXPECT_NE(fromA, fromB) << name;
    EXPECT_EQ(fromA, fromAgain) << name;
  }
}

// A skilled player reacts faster than a newcomer, with a smaller tail and fewer hesitations.
TEST(HumanNoiseTest, ASkilledPlayerReactsFasterAndLapsesLessThanANovice) {
  const SkillProfile skilled = *skillProfileNamed("skilled"), novice = *skillProfileNamed("novice");
  HumanNoise a(7), b(7);
  std::vector<double> fast(20000), slow(20000);
  for (double& d : fast) d = a.reaction(skilled);
  for (double& d : slow) d = b.reaction(novice);
  const Summary s = summarise(fast), n = summarise(slow);
  EXPECT_LT(s.median, n.median - 0.1);
  EXPECT_LT(s.sd, 0.6 * n.sd);
  EXPECT_LT(s.slow(0.8), n.slow(0.8) / 2);
  EXPECT_GT(s.slow(0.8), 0) << "never a lapse";
  EXPECT_LE(skilled.hesitationChance, 0.05);
}

TEST(HumanNoiseTest, TheNormalDrawsHaveUnitSpreadAndTrainedProfilesDrawNoReaction) {
  HumanNoise noise(9);
  std::vector<double> draws(20000);
  for (double& d : draws) d = noise.gaussian();
  const Summary s = summarise(draws);
  EXPECT_NEAR(s.mean, 0, 0.03);
  EXPECT_NEAR(s.sd, 1, 0.03);
  for (const char* name : {"perfect", "casual"}) {
    const SkillProfile p = *skillProfileNamed(name);
    HumanNoise a(4), b(4);
    EXPECT_DOUBLE_EQ(a.reaction(p), p.reactionTime) << name;
    // Their runs stay as they were: the reaction took nothing from the stream.
    EXPECT_EQ(a.gaussian(), b.gaussian()) << name;
  }
}

}  // namespace
}  // namespace sky
