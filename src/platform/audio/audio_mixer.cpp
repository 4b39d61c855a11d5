#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <shared_mutex>

#include "platform/audio/clip_source.h"
#include "platform/audio/limiter.h"
#include "platform/audio/mixer_library.h"
#include "platform/core/log.h"
#include "platform/core/sdl_state.h"
#include "platform/core/worker_pool.h"

namespace sky {
namespace {

constexpr int kDeviceRate = 22050;  // the rate every clip is made at: no resampling
// 512 frames at 22050 Hz: a throw is heard 23 ms after its tap, and closing the device (which
// waits out the buffer being played) takes about as long.
constexpr int kBufferFrames = 512;
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 128;

void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xff));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
void putTag(std::vector<std::uint8_t>& b, const char* tag) {
  b.insert(b.end(), tag, tag + 4);
}

/// The clip as a 16-bit PCM WAV file in memory; SDL_mixer converts it to the device format.
std::vector<std::uint8_t> wavFile(const sound::Pcm& pcm) {
  auto channels = static_cast<unsigned>(std::max(1, pcm.channels));
  auto rate = static_cast<std::uint32_t>(pcm.sampleRate);
  auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  std::vector<std::uint8_t> b;
  b.reserve(44 + dataBytes);
  putTag(b, "RIFF");
  put32(b, 36 + dataBytes);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);  // integer PCM
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * channels * 2);
  put16(b, channels * 2);
  put16(b, 16);
  putTag(b, "data");
  put32(b, dataBytes);
  for (std::int16_t s : pcm.samples) put16(b, static_cast<std::uint16_t>(s));
  return b;
}

}  // namespace

int mixVolume(float volume) {
  return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

namespace {
// Opening a device where there is none makes the sound libraries print pages of errors; look for
// a sound card or a sound server first (unless a driver was asked for by name).
bool soundDeviceLikely() {
#ifdef __EMSCRIPTEN__
  return true;  // Web Audio
#endif
  if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    std::filesystem::path r(run);
    if (std::filesystem::exists(r / "pulse" / "native", ec) ||
        std::filesystem::exists(r / "pipewire-0", ec))
      return true;
  }
  return std::getenv("PULSE_SERVER") != nullptr;
}
}  // namespace

void MixerAudio::loadLibrary() {
  mixerLibrary();
}

std::unique_ptr<MixerAudio> MixerAudio::open() {
  if (!soundDeviceLikely()) {
    logWarning("no sound: no sound card or sound server found");
    return nullptr;
  }
  std::string missing;
  const MixerLibrary* mix = mixerLibrary(&missing);
  if (!mix) {
    logWarning("no sound: " + missing);
    return nullptr;
  }
  bool owns = SDL_WasInit(SDL_INIT_AUDIO) == 0;
  if (owns && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    logWarning(std::string("no sound: ") + SDL_GetError());
    return nullptr;
  }
  // Float samples: SDL sums float channels without clamping, so the master bus sees the true
  // sum and limits it; SDL converts to whatever the device takes afterwards. One channel: every
  // clip is mono and none is panned, so the clips are kept (and mixed) at half the size stereo
  // would take; SDL spreads the bus over the device's channels.
  if (mix->OpenAudioDevice(kDeviceRate, AUDIO_F32SYS, 1, kBufferFrames, nullptr,
                           SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
    logWarning(std::string("no sound: ") + SDL_GetError());
    if (owns) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudio> m(new MixerAudio(*mix, owns));
  int rate = kDeviceRate, channels = 1;
  Uint16 format = AUDIO_F32SYS;
  mix->QuerySpec(&rate, &format, &channels);
  m->busChannels_ = std::max(1, channels);
  m->limiter_ = std::make_unique<Limiter>(m->busChannels_, rate);
  mix->SetPostMix(&MixerAudio::masterBus, m.get());
  m->owner_.assign(static_cast<std::size_t>(mix->AllocateChannels(kFirstChannels)), nullptr);
  return m;
}

// Runs on the audio thread, after the channels are mixed.
void MixerAudio::masterBus(void* self, std::uint8_t* stream, int bytes) {
  auto* m = static_cast<MixerAudio*>(self);
  const std::size_t frames =
      static_cast<std::size_t>(bytes) / sizeof(float) / static_cast<std::size_t>(m->busChannels_);
  m->limiter_->process(reinterpret_cast<float*>(stream), frames);
}

MixerAudio::MixerAudio(const MixerLibrary& mix, bool owns) : mix_(mix), ownsAudioSubsystem_(owns) {}

MixerAudio::~MixerAudio() {
  finishPreparing();  // the workers' jobs use the open device's format
  if (audioBackend() == this) setAudioBackend(nullptr);
  mix_.HaltChannel(-1);
  mix_.SetPostMix(nullptr, nullptr);
  for (auto& [name, c] : chunks_)
    if (c) mix_.FreeChunk(c);
  mix_.CloseAudio();
  if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

struct MixerAudio::Made {
  Mix_Chunk* chunk = nullptr;
  std::string problem;  ///< why there is no chunk; logged by the caller
};

namespace {

// Runs on a worker: the recipe, then SDL_mixer's conversion to the device format.
MixerAudio::Made makeChunk(const MixerLibrary& mix, const std::string& clip) {
  MixerAudio::Made m;
  const sound::ClipSource& source = sound::clipSource();
  sound::Pcm pcm = source ? source.make(clip) : sound::Pcm{};
  if (pcm.samples.empty()) {
    m.problem = "no sound clip named '" + clip + "'";
    return m;
  }
  std::vector<std::uint8_t> wav = wavFile(pcm);
  pcm = {};
  std::shared_lock sdl(sdlGlobalState());  // the loader reads SDL's hints
  m.chunk = mix.LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!m.chunk) m.problem = "sound clip '" + clip + "' not loaded: " + SDL_GetError();
  return m;
}
}  // namespace

void MixerAudio::prepare(const std::vector<std::string>& clips) {
  for (const std::string& c : clips) {
    if (chunks_.contains(c) || pending_.contains(c)) continue;
    auto made = std::make_shared<Made>();
    auto ticket = workers().submit([made, c, &mix = mix_] { *made = makeChunk(mix, c); });
    pending_[c] = {std::move(ticket), std::move(made)};
  }
}

void MixerAudio::collect(const std::string& clip) {
  auto it = pending_.find(clip);
  if (it == pending_.end()) return;
  workers().wait(it->second.ticket);
  const Made& m = *it->second.made;
  if (!m.problem.empty()) logWarning(m.problem);
  chunks_[clip] = m.chunk;
  pending_.erase(it);
}

void MixerAudio::finishPreparing() {
  while (!pending_.empty()) collect(pending_.begin()->first);
}

Mix_Chunk* MixerAudio::chunk(const std::string& clip) {
  collect(clip);
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  lateClips_.push_back(clip);
  Made m = makeChunk(mix_, clip);
  if (!m.problem.empty()) logWarning(m.problem);
  chunks_[clip] = m.chunk;
  return m.chunk;
}

MixerAudio::Voice* MixerAudio::find(const AudioSource& src) const {
  auto it = voices_.find(&src);
  // The slot tells a source apart from a later one that happens to get the same address.
  if (it == voices_.end() || src.slot.ptr != it->second.get()) return nullptr;
  return it->second.get();
}

MixerAudio::Voice& MixerAudio::voiceFor(AudioSource& src) {
  if (Voice* v = find(src)) return *v;
  auto& slot = voices_[&src];
  if (slot)  // left by a source that went away unannounced: its sounds play out unowned
    for (auto& o : owner_)
      if (o == slot.get()) o = nullptr;
  slot = std::make_unique<Voice>();
  src.slot.ptr = slot.get();
  return *slot;
}

void MixerAudio::halt(Voice& v) {
  for (int ch : v.channels)
    if (owner_[static_cast<std::size_t>(ch)] == &v) {
      mix_.HaltChannel(ch);
      owner_[static_cast<std::size_t>(ch)] = nullptr;
    }
  v.channels.clear();
}

int MixerAudio::freeChannel() {
  for (std::size_t i = 0; i < owner_.size(); ++i)
    if (!mix_.Playing(static_cast<int>(i))) return static_cast<int>(i);
  if (owner_.size() >= kMaxChannels) return -1;
  int first = static_cast<int>(owner_.size());
  owner_.resize(static_cast<std::size_t>(mix_.AllocateChannels(first * 2)), nullptr);
  return static_cast<int>(owner_.size()) > first ? first : -1;
}

void MixerAudio::play(AudioSource& src, const AudioClip& clip, float volume, bool loop) {
  if (paused_ && !loop) return;
  Mix_Chunk* c = chunk(clip.name);
  if (!c) return;
  Voice& v = voiceFor(src);
  if (loop) halt(v);
  std::erase_if(v.channels, [&](int ch) {
    return owner_[static_cast<std::size_t>(ch)] != &v || !mix_.Playing(ch);
  });
  int ch = freeChannel();
  if (ch < 0) return;  // every channel busy: this sound is skipped
  mix_.Volume(ch, mixVolume(volume));
  if (mix_.PlayChannelTimed(ch, c, loop ? -1 : 0, -1) < 0) return;
  if (paused_) mix_.Pause(ch);
  owner_[static_cast<std::size_t>(ch)] = &v;
  v.channels.push_back(ch);
}

void MixerAudio::stop(AudioSource& src) {
  if (Voice* v = find(src)) halt(*v);
}

bool MixerAudio::isPlaying(const AudioSource& src) const {
  const Voice* v = find(src);
  if (!v) return false;
  return std::any_of(v->channels.begin(), v->channels.end(), [&](int ch) {
    return owner_[static_cast<std::size_t>(ch)] == v && mix_.Playing(ch);
  });
}

void MixerAudio::setPaused(bool paused) {
  paused_ = paused;
  if (paused)
    mix_.Pause(-1);
  else
    mix_.Resume(-1);
}

void MixerAudio::forget(AudioSource& src) {
  Voice* v = find(src);
  if (!v) return;
  halt(*v);
  voices_.erase(&src);
  src.slot.ptr = nullptr;
}

int MixerAudio::playingChannelCount() const {
  return mix_.Playing(-1);
}
int MixerAudio::pausedChannelCount() const {
  return mix_.Paused(-1);
}

}  // namespace sky
