#pragma once
// SDL2_mixer's functions that the sound device calls, opened at the first device open (a
// headless run never loads the library). The browser build links it statically instead.
#include <SDL_mixer.h>

#include <string>

namespace sky {

// clang-format off
#define SKY_MIXER_FUNCTIONS(X) \
  X(OpenAudioDevice) \
  X(CloseAudio) \
  X(QuerySpec) \
  X(SetPostMix) \
  X(AllocateChannels) \
  X(LoadWAV_RW) \
  X(FreeChunk) \
  X(PlayChannelTimed) \
  X(HaltChannel) \
  X(Playing) \
  X(Volume) \
  X(Pause) \
  X(Resume) \
  X(Paused)
// clang-format on

/// One pointer per function, named without the `Mix_` prefix.
struct MixerLibrary {
#define SKY_MIXER_FIELD(name) decltype(&Mix_##name) name = nullptr;
  SKY_MIXER_FUNCTIONS(SKY_MIXER_FIELD)
#undef SKY_MIXER_FIELD
};

/// SDL2_mixer, opened at the first call; null if it cannot be, with `error` (if given) saying why.
const MixerLibrary* mixerLibrary(std::string* error = nullptr);

}  // namespace sky
