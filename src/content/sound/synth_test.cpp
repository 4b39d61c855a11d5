/*
 * Renders every catalogue clip through the public interface and checks the finished samples:
 * level, length, repeatability, quiet ends, loop seams and relative brightness. The first test to
 * call allClips pays for synthesising the whole set into a map, and later calls read that same
 * map. Small measuring helpers turn a clip into a peak, an RMS level, a length or a crossing rate
 * for the tests to compare. Only the determinism test and the unknown-name check synthesise again.
 */
#include "content/sound/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace sky::sound {
namespace {

// Clips are synthesised once and shared: the checks below only read them.
const std::map<std::string, Pcm>& allClips() {
  static const std::map<std::string, Pcm> clips = [] {
    std::map<std::string, Pcm> m;
    for (const std::string& name : clipCatalog()) m[name] = synthClip(name);
    return m;
  }();
  return clips;
}

int peakOf(const Pcm& p) {
  int peak = 0;
  // Widened to int before taking the magnitude, because 32768, the magnitude of the lowest sample,
  // does not fit in 16 bits.
  for (std::int16_t s : p.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

double rmsOf(const Pcm& p) {
  double sum = 0;
  // Summed as double: three full-scale squares would already overflow a 32-bit int. An empty clip
  // would give 0/0, so callers check for samples first.
  for (std::int16_t s : p.samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(p.samples.size()));
}

double seconds(const Pcm& p) {
  return static_cast<double>(p.samples.size()) / p.sampleRate;
}

// Sign changes per second: a rough measure of how bright a sound is.
double crossingsPerSecond(const Pcm& p) {
  // Zero counts as positive, so -1 to 0 is a crossing and 0 to 5 is not. A pure tone of 1000 Hz
  // scores about 2000.
  int z = 0;
  for (std::size_t i = 1; i < p.samples.size(); ++i)
    z += (p.samples[i - 1] < 0) != (p.samples[i] < 0);
  return z / seconds(p);
}

TEST(Synth, CatalogueHoldsEveryClipTheGameUses) {
  const std::set<std::string> names(clipCatalog().begin(), clipCatalog().end());
  // The set drops repeated names, so the sizes differ if a name is listed twice; lookup would only
  // ever reach the first of them.
  EXPECT_EQ(names.size(), clipCatalog().size()) << "no duplicates";
  for (const char* n :
       {"throw", "hit", "bat_hit", "bigbat_hit", "pigeon_hit", "coin", "fire_throw", "rage_loop",
        "win", "lose", "menu_music", "button", "purchase", "countdown_tick"})
    EXPECT_TRUE(names.count(n)) << n;
  EXPECT_TRUE(synthClip("no_such_clip").samples.empty());
  EXPECT_TRUE(clipLoops("rage_loop"));
  EXPECT_TRUE(clipLoops("menu_music"));
  EXPECT_FALSE(clipLoops("win"));
  EXPECT_FALSE(clipLoops("no_such_clip"));
}

TEST(Synth, EveryClipIsAudibleAndNeverClips) {
  for (const auto& [name, pcm] : allClips()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pcm.sampleRate, 22050);
    EXPECT_EQ(pcm.channels, 1);
    // Stops here on an empty clip, since the RMS below divides by the sample count.
    ASSERT_FALSE(pcm.samples.empty());
    EXPECT_GT(seconds(pcm), 0.03);
    EXPECT_LT(seconds(pcm), 12.5);
    const int peak = peakOf(pcm);
    // Normalising fixes the peak at the recipe's fraction of 32767: the loudest, 0.8, gives about
    // 26214 and the quietest, 0.55, about 18022. A silent recipe gets gain 0 and fails the lower
    // bound.
    EXPECT_LT(peak, 30000) << "headroom below full scale";
    EXPECT_GT(peak, 8000) << "loud enough to hear";
    EXPECT_GT(rmsOf(pcm), 300.0);
  }
}

TEST(Synth, ClipsAreDeterministic) {
  for (const auto& [name, pcm] : allClips())
    EXPECT_EQ(synthClip(name).samples, pcm.samples) << name;
}

TEST(Synth, OneShotsFadeInAndOut) {
  for (const auto& [name, pcm] : allClips()) {
    if (clipLoops(name)) continue;
    SCOPED_TRACE(name);
    const auto& s = pcm.samples;
    EXPECT_LE(std::abs(s.front()), 64);
    EXPECT_LE(std::abs(s.back()), 64);
    // The first and last millisecond stay well under the peak: no click on start or stop.
    const std::size_t ms = 22;
    const int peak = peakOf(pcm);
    // 22 samples are about 1 ms at 22050 Hz. The 4 ms fade spans about 88 samples, so at sample 21
    // its gain is near 21/88 = 0.24, under the third allowed here.
    for (std::size_t i = 0; i < ms; ++i) {
      EXPECT_LT(std::abs(s[i]), peak / 3) << "sample " << i;
      EXPECT_LT(std::abs(s[s.size() - 1 - i]), peak / 3) << "sample from end " << i;
    }
  }
}

TEST(Synth, LoopsJoinSeamlesslyNearZero) {
  const struct {
    const char* name;
    double minSeconds, maxSeconds;
  } loops[] = {{"rage_loop", 1.5, 2.5}, {"menu_music", 8.0, 12.0}};
  for (const auto& l : loops) {
    SCOPED_TRACE(l.name);
    const Pcm& pcm = allClips().at(l.name);
    EXPECT_GE(seconds(pcm), l.minSeconds);
    EXPECT_LE(seconds(pcm), l.maxSeconds);
    const auto& s = pcm.samples;
    EXPECT_LT(std::abs(s.front()), 330) << "within 1% of full scale";
    EXPECT_LT(std::abs(s.back()), 330);
    // The jump from the last sample back to the first is no bigger than the clip's ordinary
    // sample-to-sample steps.
    std::vector<int> steps;
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    // Puts the 90th percentile step at its sorted place without sorting the rest. The seam is not
    // among the steps, so it cannot raise its own limit.
    std::nth_element(steps.begin(),
                     steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 9 / 10),
                     steps.end());
    const int p90 = steps[steps.size() * 9 / 10];
    // The floor of 16 keeps a very smooth clip, with tiny ordinary steps, from failing on an
    // inaudible jump.
    EXPECT_LE(std::abs(s.front() - s.back()), std::max(p90, 16));
  }
}

TEST(Synth, ClipsHaveTheirCharacter) {
  // Pairs of (brighter, duller): a swapped or broken recipe shows up here.
  const std::pair<const char*, const char*> brighter[] = {{"coin", "hit"},
                                                          {"bat_hit", "bigbat_hit"},
                                                          {"throw", "hit"},
                                                          {"button", "menu_music"},
                                                          {"purchase", "lose"}};
  for (const auto& [bright, dull] : brighter) {
    // Crossings depend on sign alone, so the recipes' different peaks do not affect this
    // comparison. The factor of two demands a clear gap.
    EXPECT_GT(crossingsPerSecond(allClips().at(bright)),
              2 * crossingsPerSecond(allClips().at(dull)))
        << bright << " vs " << dull;
  }
  // Effects are short, stingers longer, music longest.
  EXPECT_LT(seconds(allClips().at("button")), 0.2);
  EXPECT_LT(seconds(allClips().at("hit")), seconds(allClips().at("win")));
  EXPECT_LT(seconds(allClips().at("win")), seconds(allClips().at("menu_music")));
}

}  // namespace
}  // namespace sky::sound
