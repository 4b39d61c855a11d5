// The SDL_mixer backend on the dummy sound driver: it opens (or declines cleanly), plays and
// stops per source, pauses everything, and forgets destroyed sources.
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "content/sound/synth.h"
#include "platform/audio/audio_system.h"
#include "platform/core/headless.h"
#include "platform/testing/log_capture.h"

namespace sky {
namespace {

// Volumes are scaled by 128, so 0.5 gives 64. Input outside 0 to 1 is clamped, which is why -1
// gives 0 and 3 gives 128.
TEST(MixerVolume, MapsSourceVolumeOntoTheMixerRange) {
  const std::pair<float, int> cases[] = {{0, 0}, {1, 128}, {0.5f, 64}, {-1, 0}, {3, 128}};
  for (auto [in, out] : cases) EXPECT_EQ(mixVolume(in), out) << in;
}

TEST(MixerOpen, WithoutADeviceItDeclinesInOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  // The capture has to exist before open() runs, or the warning would be missed.
  testing::LogCapture log;
  std::unique_ptr<MixerAudio> mixer = MixerAudio::open();
  // The environment belongs to the whole process, so the dummy driver is put back before any check
  // can fail and leave later tests with the bad name.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(mixer, nullptr);
  // The total is checked as well as the warning, so a second line of any level fails the test.
  EXPECT_EQ(log.lines().size(), 1u) << log.dump();
  EXPECT_EQ(log.count(LogLevel::Warning, {"no sound"}), 1) << log.dump();
}

/// The longest clip of the catalogue: the dummy device drains in real time, and the tests need
/// sounds that outlast a few calls.
AudioClip longestClip() {
  std::string best;
  std::size_t most = 0;
  for (const std::string& name : sound::clipCatalog()) {
    sound::Pcm pcm = sound::synthClip(name);
    // Samples are interleaved, so length is counted in frames: 44100 stereo samples are 22050
    // frames. The max() keeps a clip with zero channels from dividing by zero.
    std::size_t frames = pcm.samples.size() / static_cast<std::size_t>(std::max(1, pcm.channels));
    // The strict comparison keeps the first of equally long clips, and a clip without frames is
    // never chosen.
    if (frames > most) {
      most = frames;
      best = name;
    }
  }
  return AudioClip{best};
}

class MixerAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // never a real device in tests
    mixer = MixerAudio::open();
    if (!mixer) {
      EXPECT_EQ(log.lines().size(), 1u) << log.dump();
      GTEST_SKIP() << "no sound device, not even the dummy one: " << log.dump();
    }
    // Finding the longest clip synthesises the whole catalogue, so the static keeps the result for
    // every later test in this process.
    static const AudioClip longest = longestClip();
    ASSERT_TRUE(longest) << "the sound catalogue is empty";
    clip = longest;
  }
  // The pause flag is global and outlives the fixture, so it is cleared here for whichever test
  // runs next.
  void TearDown() override { setAudioPaused(false); }
  AudioSource& source(const std::string& name) {
    auto& s = engine.createObject(name).add<AudioSource>();
    s.clip = clip;
    return s;
  }

  // Members are destroyed in reverse order: the engine and its sources go first, then the mixer,
  // and the log capture last.
  testing::LogCapture log;
  std::unique_ptr<MixerAudio> mixer;
  AudioClip clip;
  Engine engine;
};

TEST_F(MixerAudioTest, PlaysAndStopsPerSource) {
  AudioSource& a = source("A");
  AudioSource& b = source("B");
  EXPECT_GE(mixer->channelCount(), 32);
  mixer->play(a, clip, 1, true);
  EXPECT_TRUE(mixer->isPlaying(a));
  EXPECT_FALSE(mixer->isPlaying(b));
  mixer->play(b, clip, 0.5f, true);
  mixer->play(b, clip, 0.5f, true);  // a loop replaces the source's loop, it does not stack
  // One channel for each source; a stacked loop on B would make this 3.
  EXPECT_EQ(mixer->playingChannelCount(), 2);
  EXPECT_EQ(mixer->cachedClipCount(), 1u);  // synthesised once

  mixer->stop(a);
  EXPECT_FALSE(mixer->isPlaying(a));
  EXPECT_TRUE(mixer->isPlaying(b));
  mixer->stop(b);
  EXPECT_EQ(mixer->playingChannelCount(), 0);
}

TEST_F(MixerAudioTest, EffectsOfOneSourceOverlap) {
  AudioSource& a = source("A");
  // Unlike loops, one-shot plays of the same source each take a channel of their own, and the
  // single stop() below ends all three.
  for (int i = 0; i < 3; ++i) mixer->play(a, clip, 1, false);
  EXPECT_EQ(mixer->playingChannelCount(), 3);
  mixer->stop(a);
  EXPECT_EQ(mixer->playingChannelCount(), 0);
}

TEST_F(MixerAudioTest, PauseHoldsEveryChannelAndLaterLoopsUntilResumed) {
  AudioSource& music = source("Music");
  AudioSource& late = source("Late");
  AudioSource& effect = source("Effect");
  mixer->play(music, clip, 1, true);
  mixer->setPaused(true);
  EXPECT_EQ(mixer->pausedChannelCount(), 1);
  EXPECT_TRUE(mixer->isPlaying(music));  // paused, not stopped

  mixer->play(late, clip, 1, true);     // starts held
  mixer->play(effect, clip, 1, false);  // a muted game drops its effects
  // Only the two loops are held, Music from before the pause and Late from during it. The effect
  // takes no channel, so it cannot sound late on resume.
  EXPECT_EQ(mixer->pausedChannelCount(), 2);
  EXPECT_FALSE(mixer->isPlaying(effect));

  mixer->setPaused(false);
  EXPECT_EQ(mixer->pausedChannelCount(), 0);
  EXPECT_TRUE(mixer->isPlaying(music));
  EXPECT_TRUE(mixer->isPlaying(late));
}

TEST_F(MixerAudioTest, ThroughTheEngineADestroyedSourceFallsSilent) {
  // The backend is installed as a raw pointer; the fixture still owns the mixer.
  setAudioBackend(mixer.get());
  engine.addSystem(std::make_unique<AudioSystem>());
  AudioSource& music = source("Music");
  music.loop = true;
  music.playOnAwake = true;
  AudioSource& other = source("Other");
  other.loop = true;
  HeadlessDriver driver(engine);
  // The first frame lets AudioSystem start Music through playOnAwake. Other does not have that
  // set, so it is played by hand afterwards.
  driver.run(1);
  other.play();
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(mixer->playingChannelCount(), 2);
  engine.destroy(music.gameObject());
  // The channel count is read only after another frame, which gives the engine time to carry out
  // the destruction and tell AudioSystem.
  driver.run(1);
  EXPECT_EQ(mixer->playingChannelCount(), 1);
  EXPECT_TRUE(other.isPlaying());
  mixer.reset();  // closing the device uninstalls it
  EXPECT_EQ(audioBackend(), nullptr);
  EXPECT_FALSE(other.isPlaying());
}

TEST_F(MixerAudioTest, AnUnknownClipIsReportedOnceAndPlaysNothing) {
  AudioSource& a = source("A");
  mixer->play(a, AudioClip{"no_such_clip"}, 1, false);
  // The second play repeats the failure, so a count of 1 below shows that the warning is not given
  // for each attempt.
  mixer->play(a, AudioClip{"no_such_clip"}, 1, false);
  EXPECT_FALSE(mixer->isPlaying(a));
  EXPECT_EQ(log.count(LogLevel::Warning, {"no_such_clip"}), 1) << log.dump();
}

}  // namespace
}  // namespace sky
