#include "content/sound/synth.h"

#include <algorithm>
#include <cmath>

#include "content/sound/clips.h"

namespace sky::sound {
namespace {

struct Recipe {
  const char* name;
  Buffer (*make)();
  float peak;  // loudness after normalising, as a fraction of full scale
  bool loops;
};

// Effects peak near -2 dBFS; music and the rage drone sit lower, under the effects.
constexpr Recipe kRecipes[] = {
    {"throw", throwWhoosh, 0.7f, false},     {"hit", hitThud, 0.8f, false},
    {"bat_hit", batHit, 0.8f, false},        {"bigbat_hit", bigBatHit, 0.8f, false},
    {"pigeon_hit", pigeonHit, 0.75f, false}, {"coin", coinBlip, 0.6f, false},
    {"fire_throw", fireThrow, 0.75f, false}, {"rage_loop", rageLoop, 0.55f, true},
    {"win", winStinger, 0.75f, false},       {"lose", loseStinger, 0.6f, false},
    {"menu_music", menuMusic, 0.55f, true},  {"button", buttonClick, 0.6f, false},
    {"purchase", purchase, 0.75f, false},    {"countdown_tick", countdownTick, 0.7f, false},
};

const Recipe* find(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (name == r.name) return &r;
  return nullptr;
}

// A loop is turned so it starts on an upward zero crossing near its beginning: the seam then
// falls where the wave passes zero, and the first and last samples are both near silence.
void rotateToZeroCrossing(Buffer& b) {
  const std::size_t n = b.size();
  std::size_t best = 0;
  float bestScore = 1e9f;
  const std::size_t search = std::min<std::size_t>(n, samplesFor(0.1f));
  for (std::size_t i = 0; i < search; ++i) {
    const float prev = b[(i + n - 1) % n], cur = b[i];
    if (prev < 0 && cur >= 0) {
      const float score = std::fabs(prev) + std::fabs(cur);
      if (score < bestScore) {
        bestScore = score;
        best = i;
      }
    }
  }
  std::rotate(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(best), b.end());
}

// One-shots get a few milliseconds of fade at both ends, so they never click.
void fadeEnds(Buffer& b) {
  const std::size_t fade = std::min(b.size() / 2, samplesFor(0.004f));
  for (std::size_t i = 0; i < fade; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(fade);
    b[i] *= g;
    b[b.size() - 1 - i] *= g;
  }
}

Pcm toPcm(Buffer b, float peak, bool loops) {
  Pcm pcm;
  pcm.sampleRate = kRate;
  pcm.channels = 1;
  if (b.empty()) return pcm;
  // Remove any DC offset first: it would make a click at start and stop.
  double mean = 0;
  for (float s : b) mean += s;
  mean /= static_cast<double>(b.size());
  for (float& s : b) s -= static_cast<float>(mean);
  if (loops)
    rotateToZeroCrossing(b);
  else
    fadeEnds(b);
  float maxAbs = 0;
  for (float s : b) maxAbs = std::max(maxAbs, std::fabs(s));
  const float gain = maxAbs > 0 ? peak / maxAbs : 0.0f;
  pcm.samples.resize(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    const float v = std::clamp(b[i] * gain, -1.0f, 1.0f) * 32767.0f;
    pcm.samples[i] = static_cast<std::int16_t>(std::lround(v));
  }
  return pcm;
}

}  // namespace

const std::vector<std::string>& clipCatalog() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Recipe& r : kRecipes) v.emplace_back(r.name);
    return v;
  }();
  return names;
}

bool clipLoops(std::string_view name) {
  const Recipe* r = find(name);
  return r && r->loops;
}

Pcm synthClip(std::string_view name) {
  const Recipe* r = find(name);
  if (!r) return {};
  return toPcm(r->make(), r->peak, r->loops);
}

}  // namespace sky::sound
