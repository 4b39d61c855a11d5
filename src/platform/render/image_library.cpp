/*
 * Resolves the PNG writer once into a function-local static and hands out that same table, or null
 * with the stored error text, on each call.
 */
#include "platform/render/image_library.h"

#include "platform/core/library_loader.h"

#ifndef __EMSCRIPTEN__
#include <SDL_image.h>

#include <type_traits>
#endif

namespace sky {

const ImageLibrary* imageLibrary(std::string* error) {
  // A failed load is kept too: later calls don't try again.
  static const LoadedLibrary<ImageLibrary> lib = [] {
    LoadedLibrary<ImageLibrary> l;
#ifdef __EMSCRIPTEN__
    l.error = "this build links no PNG writer";
#else
    static_assert(std::is_same_v<decltype(ImageLibrary::SavePNG), decltype(&IMG_SavePNG)>);
    const EntryPoint entries[] = {entryPoint("IMG_SavePNG", l.api.SavePNG)};
    l.open = openLibrary("libSDL2_image-2.0.so.0", entries, l.error) != nullptr;
#endif
    return l;
  }();
  if (error) *error = lib.error;
  return lib.get();
}

}  // namespace sky
