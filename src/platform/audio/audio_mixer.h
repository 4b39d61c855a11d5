#pragma once
// The sound device, through SDL_mixer (opened at the first device open). Clips are made when a
// scene that may play them loads (see prepare) and kept as mixer chunks; every play takes a free
// mixer channel, so effects of one source overlap.
//
// A missing sound device never stops the game: open() then returns null after one log line,
// and the game runs without a backend (audio sources still count their plays).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/components/audio.h"
#include "platform/core/worker_pool.h"

struct Mix_Chunk;

namespace sky {

class Limiter;
struct MixerLibrary;

/// Mixer volume (0..128) for a source volume (0..1, clamped).
int mixVolume(float volume);

class MixerAudio : public AudioBackend {
 public:
  /// Opens the default sound device (22050 Hz stereo); null, with one log line, if there is none
  /// or SDL_mixer cannot be loaded.
  static std::unique_ptr<MixerAudio> open();
  /// Loads the sound library ahead of open(), on any thread (open waits for a load under way);
  /// logs nothing.
  static void loadLibrary();
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  /// A looping play replaces what the source played before (music); other plays overlap.
  /// While paused, effects are dropped and loops start paused, to go on when resumed.
  void play(AudioSource& src, const AudioClip& clip, float volume, bool loop) override;
  void stop(AudioSource& src) override;
  bool isPlaying(const AudioSource& src) const override;
  /// Pauses or resumes every channel; the state holds for sounds started later too.
  void setPaused(bool paused) override;
  void forget(AudioSource& src) override;
  /// Starts making the clips not made yet, on the worker pool.
  void prepare(const std::vector<std::string>& clips) override;
  /// Waits for the clips being made.
  void finishPreparing() override;

  struct Made;

  // What the device is doing, for tests.
  int channelCount() const { return static_cast<int>(owner_.size()); }
  int playingChannelCount() const;
  int pausedChannelCount() const;
  std::size_t cachedClipCount() const { return chunks_.size(); }
  /// Clips made at their first play (prepare missed them), in that order.
  const std::vector<std::string>& lateClips() const { return lateClips_; }
  /// The master bus limiter (its state is the audio thread's while the device runs).
  const Limiter& limiter() const { return *limiter_; }

 private:
  struct Voice {
    std::vector<int> channels;
  };
  MixerAudio(const MixerLibrary& mix, bool ownsAudioSubsystem);
  Mix_Chunk* chunk(const std::string& clip);
  /// Takes the clip from the workers if it is being made (waits for it).
  void collect(const std::string& clip);
  Voice* find(const AudioSource& src) const;
  Voice& voiceFor(AudioSource& src);
  void halt(Voice& v);
  int freeChannel();
  static void masterBus(void* self, std::uint8_t* stream, int bytes);

  const MixerLibrary& mix_;
  std::unordered_map<const AudioSource*, std::unique_ptr<Voice>> voices_;
  std::vector<const Voice*> owner_;  ///< per channel: the voice that last started it
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  ///< null: the clip has no sound
  std::vector<std::string> lateClips_;
  struct Pending {
    WorkerPool::Ticket ticket;
    std::shared_ptr<Made> made;
  };
  std::unordered_map<std::string, Pending> pending_;
  bool paused_ = false;
  bool ownsAudioSubsystem_;
  std::unique_ptr<Limiter> limiter_;
  int busChannels_ = 2;
};

}  // namespace sky
