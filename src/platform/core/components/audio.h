#pragma once
// Sound: audio sources on objects and the global audio pause.
#include <string>
#include <vector>

#include "platform/core/components/handle.h"
#include "platform/data/schema.h"

namespace sky {

class AudioSource final : public Component {
 public:
  AudioClip clip;
  float volume = 1;  ///< 0 (silent) to 1 (the clip as recorded)
  bool loop = false;
  bool playOnAwake = false;

  void play();
  void playOneShot(const AudioClip& c, float volumeScale = 1);
  void stop();
  bool isPlaying() const;

  /// Plays started on this source (play and one-shots); tests read it.
  int playCount() const { return playCount_; }
  const AudioClip& lastClip() const { return lastClip_; }

  SystemSlot slot;  ///< the audio backend's channel
  static void describe(Schema<AudioSource>& s);

 private:
  int playCount_ = 0;
  AudioClip lastClip_;
};

/// The audio backend (SDL_mixer, or none when headless). Platform code installs it.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(AudioSource& src, const AudioClip& clip, float volume, bool loop) = 0;
  virtual void stop(AudioSource& src) = 0;
  virtual bool isPlaying(const AudioSource& src) const = 0;
  virtual void setPaused(bool paused) = 0;
  virtual void forget(AudioSource& src) = 0;  ///< the source is being destroyed
  /// Starts making these clips (a scene loads), so that no play has to make one.
  virtual void prepare(const std::vector<std::string>& /*clips*/) {}
  /// Returns once the clips asked for are ready.
  virtual void finishPreparing() {}
};
void setAudioBackend(AudioBackend* backend);
AudioBackend* audioBackend();

/// Silences music and effects until switched off again; lasts across scene loads.
void setAudioPaused(bool paused);
bool audioPaused();

}  // namespace sky
