/*
 * Opens a shared library through SDL and looks up its entry points in order, giving up at the
 * first one absent; under Emscripten it reports failure without trying.
 */
#include "platform/core/library_loader.h"

#include <SDL.h>

namespace sky {

void* openLibrary(const std::string& file, std::span<const EntryPoint> entries,
                  std::string& error) {
#ifdef __EMSCRIPTEN__
  (void)entries;
  error = "cannot open " + file + ": this build links its libraries statically";
  return nullptr;
#else
  void* handle = SDL_LoadObject(file.c_str());
  if (!handle) {
    error = SDL_GetError();  // "Failed loading <file>: <why>"
    return nullptr;
  }
  for (const EntryPoint& e : entries) {
    void* address = SDL_LoadFunction(handle, e.name);
    if (!address) {
      error = file + " has no " + e.name + " (too old a version?)";
      SDL_UnloadObject(handle);
      return nullptr;
    }
    std::memcpy(e.slot, &address, sizeof address);
  }
  // Drops text left by an earlier failure, so success leaves error empty.
  error.clear();
  return handle;
#endif
}

}  // namespace sky
