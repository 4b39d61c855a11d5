#include "platform/render/png_file.h"

#include <SDL.h>

#include "platform/render/image_library.h"

namespace sky {

bool writePng(const art::Image& img, const std::string& file, std::string& error) {
  if (img.empty()) {
    error = "nothing to write to " + file + ": the picture is empty";
    return false;
  }
  // The browser build links no image writer; its icons are painted by the desktop build.
  std::string missing;
  const ImageLibrary* png = imageLibrary(&missing);
  if (!png) {
    error = "cannot write " + file + ": " + missing;
    return false;
  }
  // 0xRRGGBBAA words are SDL's packed RGBA8888, whatever the byte order.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(img.pixels.data()), img.width,
                                         img.height, 32, img.width * 4, SDL_PIXELFORMAT_RGBA8888);
  if (!s) {
    error = "cannot write " + file + ": " + SDL_GetError();
    return false;
  }
  const bool ok = png->SavePNG(s, file.c_str()) == 0;
  if (!ok) error = "cannot write " + file + ": " + SDL_GetError();
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace sky
