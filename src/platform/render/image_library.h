#pragma once
// SDL2_image's PNG writer, opened at the first picture written (a run without screenshots never
// loads the library). The browser build links no image library and writes no PNG files.
#include <string>

struct SDL_Surface;

namespace sky {

struct ImageLibrary {
  int (*SavePNG)(SDL_Surface* surface, const char* file) = nullptr;  ///< IMG_SavePNG
};

/// SDL2_image, opened at the first call; null if it cannot be, with `error` (if given) saying why.
const ImageLibrary* imageLibrary(std::string* error = nullptr);

}  // namespace sky
