/*
 * Fills the table of SDL_mixer function pointers from one macro list, by linked address in the
 * browser build and by looking up names in the shared library elsewhere.
 */
#include "platform/audio/mixer_library.h"

#include "platform/core/library_loader.h"

namespace sky {

const MixerLibrary* mixerLibrary(std::string* error) {
  // The static runs the load once, so a failed attempt is not retried.
  static const LoadedLibrary<MixerLibrary> lib = [] {
    LoadedLibrary<MixerLibrary> l;
#ifdef __EMSCRIPTEN__
#define SKY_MIXER_LINKED(name) l.api.name = &Mix_##name;
    SKY_MIXER_FUNCTIONS(SKY_MIXER_LINKED)
#undef SKY_MIXER_LINKED
    l.open = true;
#else
#define SKY_MIXER_ENTRY(name) entryPoint("Mix_" #name, l.api.name),
    const EntryPoint entries[] = {SKY_MIXER_FUNCTIONS(SKY_MIXER_ENTRY)};
#undef SKY_MIXER_ENTRY
    l.open = openLibrary("libSDL2_mixer-2.0.so.0", entries, l.error) != nullptr;
#endif
    return l;
  }();
  if (error) *error = lib.error;
  return lib.get();
}

}  // namespace sky
