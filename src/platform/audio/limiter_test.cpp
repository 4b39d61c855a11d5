// The master bus: loud clips piled on each other leave it below full scale, quiet ones pass
// untouched, and the real mixer sends its whole mix through it.
#include "platform/audio/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "content/sound/synth.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/components/audio.h"
#include "platform/core/engine.h"
#include "platform/testing/temp_dir.h"

namespace sky {
namespace {

constexpr int kRate = 22050;

/// Adds a catalogue clip, at `volume`, into a stereo float buffer from `atSeconds`.
void addClip(std::vector<float>& stereo, const std::string& name, double atSeconds, float volume) {
  const sound::Pcm pcm = sound::synthClip(name);
  ASSERT_FALSE(pcm.samples.empty()) << name;
  const auto start = static_cast<std::size_t>(atSeconds * kRate);
  if (stereo.size() < 2 * (start + pcm.samples.size()))
    stereo.resize(2 * (start + pcm.samples.size()), 0.0f);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const float s = static_cast<float>(pcm.samples[i]) / 32768.0f * volume;
    stereo[2 * (start + i)] += s;
    stereo[2 * (start + i) + 1] += s;
  }
}

float peakOf(const std::vector<float>& v) {
  float p = 0;
  for (float s : v) p = std::max(p, std::fabs(s));
  return p;
}

// The moment of the game that clipped: a big bat dies in rage, its coins fly to the counter, and
// the stage is won, all at once over the rage drone.
std::vector<float> pileOfLoudClips() {
  std::vector<float> mix;
  addClip(mix, "rage_loop", 0, 0.8f);
  addClip(mix, "fire_throw", 0.0, 1);
  addClip(mix, "bigbat_hit", 0.05, 1);
  addClip(mix, "bat_hit", 0.06, 1);
  for (int i = 0; i < 6; ++i) addClip(mix, "coin", 0.1 + 0.03 * i, 0.6f);
  addClip(mix, "win", 0.12, 1);
  addClip(mix, "purchase", 0.15, 1);
  return mix;
}

TEST(Limiter, ASumOfLoudClipsStaysBelowFullScaleAndStaysLoud) {
  std::vector<float> mix = pileOfLoudClips();
  ASSERT_GT(peakOf(mix), 1.5f) << "the raw sum must clip for this test to mean anything";
  Limiter limiter(2, kRate);
  limiter.process(mix.data(), mix.size() / 2);
  const float peak = peakOf(mix);
  EXPECT_LE(peak, limiter.settings().ceiling);
  EXPECT_LT(peak, 1.0f);
  EXPECT_GT(peak, 0.8f * limiter.settings().ceiling) << "limited, not muted";
  const auto full =
      std::count_if(mix.begin(), mix.end(), [](float s) { return std::fabs(s) >= 1; });
  EXPECT_EQ(full, 0);
}

TEST(Limiter, QuietSoundPassesWithOnlyTheHeadroomGain) {
  std::vector<float> in;
  addClip(in, "throw", 0, 0.35f);
  addClip(in, "coin", 0.1, 0.3f);
  ASSERT_LT(peakOf(in) * 0.8f, 0.89f);
  std::vector<float> out = in;
  Limiter limiter(2, kRate);
  limiter.process(out.data(), out.size() / 2);
  for (std::size_t i = 0; i < in.size(); ++i)
    ASSERT_NEAR(out[i], in[i] * limiter.settings().inputGain, 1e-6f) << "sample " << i;
  EXPECT_FLOAT_EQ(limiter.reduction(), 1.0f);
}

TEST(Limiter, GainRecoversAfterTheBurstAndIgnoresBrokenSamples) {
  Limiter limiter(2, kRate);
  std::vector<float> burst(2 * 200, 4.0f);
  limiter.process(burst.data(), 200);
  EXPECT_LT(limiter.reduction(), 0.3f);
  // Five time constants of silence bring the gain back to within 1 % of none.
  const auto frames = static_cast<std::size_t>(5 * limiter.settings().releaseSeconds * kRate);
  std::vector<float> quiet(2 * frames, 0.0f);
  quiet[0] = std::numeric_limits<float>::quiet_NaN();
  quiet[1] = std::numeric_limits<float>::infinity();
  limiter.process(quiet.data(), frames);
  EXPECT_EQ(quiet[0], 0.0f);
  EXPECT_EQ(quiet[1], 0.0f);
  EXPECT_GT(limiter.reduction(), 0.99f);
}

// The real mixer on SDL's disk driver: the file holds exactly what the device would have played.
TEST(MasterBus, TheMixersOutputOfOverlappingLoudClipsNeverReachesFullScale) {
  testing::TempDir dir;
  const std::filesystem::path file = dir.path() / "bus.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  std::unique_ptr<MixerAudio> mixer = MixerAudio::open();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!mixer) GTEST_SKIP() << "no disk sound driver";
  Engine engine;
  const char* clips[] = {"bigbat_hit", "bat_hit", "fire_throw", "win", "purchase", "coin", "coin"};
  std::vector<AudioSource*> sources;
  for (const char* c : clips) {
    auto& s = engine.createObject(c).add<AudioSource>();
    mixer->play(s, AudioClip{c}, 1, false);
    sources.push_back(&s);
  }
  // Wait for the device to have written well past the longest clip (the disk driver keeps real
  // time), then close it.
  const std::uintmax_t wanted = 2 * sizeof(float) * kRate * 3 / 2;
  std::error_code ec;
  auto busy = [&] {
    return std::any_of(sources.begin(), sources.end(),
                       [&](AudioSource* s) { return mixer->isPlaying(*s); }) ||
           std::filesystem::file_size(file, ec) < wanted;
  };
  for (int polls = 0; busy(); ++polls) {
    ASSERT_LT(polls, 3000) << "the disk device stopped writing";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  mixer.reset();

  std::ifstream in(file, std::ios::binary);
  std::vector<float> out(std::filesystem::file_size(file) / sizeof(float));
  in.read(reinterpret_cast<char*>(out.data()),
          static_cast<std::streamsize>(out.size() * sizeof(float)));
  ASSERT_GE(out.size(), 2u * kRate);
  EXPECT_LT(peakOf(out), 1.0f);
  EXPECT_GT(peakOf(out), 0.5f) << "the clips were heard";
}

}  // namespace
}  // namespace sky
