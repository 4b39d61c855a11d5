// Audio sources follow their objects: play on awake, fall silent when switched off, give their
// channel back when destroyed. Runs against a recording backend, and with none at all.
#include "platform/audio/audio_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/headless.h"

namespace sky {
namespace {

class RecordingBackend : public AudioBackend {
 public:
  void play(AudioSource& src, const AudioClip& clip, float volume, bool loop) override {
    log.push_back("play " + src.gameObject().name + " " + clip.name + (loop ? " loop" : ""));
    lastVolume = volume;
  }
  void stop(AudioSource& src) override { log.push_back("stop " + src.gameObject().name); }
  bool isPlaying(const AudioSource&) const override { return false; }
  void setPaused(bool p) override { log.push_back(p ? "pause" : "resume"); }
  void forget(AudioSource& src) override { log.push_back("forget " + src.gameObject().name); }
  std::vector<std::string> log;
  float lastVolume = -1;
};

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.addSystem(std::make_unique<AudioSystem>()); }
  void TearDown() override {}
  AudioSource& source(const std::string& name, bool playOnAwake, const char* clip = "hit") {
    auto& s = engine.createObject(name).add<AudioSource>();
    s.clip = AudioClip{clip};
    s.playOnAwake = playOnAwake;
    return s;
  }
  Engine engine;
  HeadlessDriver driver{engine};
};

TEST_F(AudioSystemTest, PlayOnAwakeSourcesPlayWhenTheirObjectIsActiveEvenWithoutABackend) {
  AudioSource& music = source("Music", true, "menu_music");
  AudioSource& quiet = source("Quiet", false);
  AudioSource& later = source("Later", true);
  later.gameObject().setActive(false);
  driver.run(3);
  EXPECT_EQ(music.playCount(), 1);
  EXPECT_EQ(music.lastClip().name, "menu_music");
  EXPECT_EQ(quiet.playCount(), 0);
  EXPECT_EQ(later.playCount(), 0);
  later.gameObject().setActive(true);
  driver.run(1);
  EXPECT_EQ(later.playCount(), 1);
}

TEST_F(AudioSystemTest, ASwitchedOffSourceStopsAndADestroyedOneIsForgotten) {
  RecordingBackend backend;
  setAudioBackend(&backend);
  AudioSource& a = source("A", true);
  a.loop = true;
  a.volume = 0.25f;
  AudioSource& b = source("B", false);
  driver.run(1);
  EXPECT_EQ(backend.log, (std::vector<std::string>{"resume", "play A hit loop"}));
  EXPECT_FLOAT_EQ(backend.lastVolume, 0.25f);

  backend.log.clear();
  a.gameObject().setActive(false);
  driver.run(1);
  a.gameObject().setActive(true);  // playing on awake again, as a freshly enabled source does
  driver.run(1);
  engine.destroy(b.gameObject());
  driver.run(1);
  EXPECT_EQ(backend.log, (std::vector<std::string>{"stop A", "play A hit loop", "forget B"}));
}

TEST_F(AudioSystemTest, TheGlobalPauseReachesABackendInstalledLater) {
  setAudioPaused(true);
  RecordingBackend backend;
  setAudioBackend(&backend);  // e.g. a device opened after the settings were read
  EXPECT_EQ(backend.log, (std::vector<std::string>{"pause"}));
  setAudioPaused(false);
  EXPECT_EQ(backend.log.back(), "resume");
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// Going to the background silences the game; coming back keeps the player's sound setting.
TEST(AudioPauseTest, AppPauseSilencesAndResumeKeepsTheSoundSetting) {
  RecordingBackend backend;
  setAudioBackend(&backend);
  Engine engine;
  engine.addSystem(std::make_unique<AudioSystem>());
  backend.log.clear();
  engine.setPaused(true);
  engine.setPaused(false);
  EXPECT_EQ(backend.log, (std::vector<std::string>{"pause", "resume"}));
  setAudioPaused(true);  // sound switched off in the menu
  backend.log.clear();
  engine.setPaused(true);
  engine.setPaused(false);
  EXPECT_EQ(backend.log, (std::vector<std::string>{"pause", "pause"}));
  setAudioPaused(false);
  setAudioBackend(nullptr);
}

}  // namespace
}  // namespace sky
