#pragma once
// SDL2_ttf's functions that the text cache calls, opened when the first text cache starts (a
// headless run never loads the library). The browser build links it statically instead.
#include <SDL_ttf.h>

#include <string>

namespace sky {

// clang-format off
#define SKY_TTF_FUNCTIONS(X) \
  X(Init) \
  X(Quit) \
  X(OpenFont) \
  X(CloseFont) \
  X(SetFontSize) \
  X(GetFontStyle) \
  X(SetFontStyle) \
  X(SetFontWrappedAlign) \
  X(RenderUTF8_Blended) \
  X(RenderUTF8_Blended_Wrapped) \
  X(SizeUTF8) \
  X(GlyphIsProvided32)
// clang-format on

/// One pointer per function, named without the `TTF_` prefix.
struct TtfLibrary {
#define SKY_TTF_FIELD(name) decltype(&TTF_##name) name = nullptr;
  SKY_TTF_FUNCTIONS(SKY_TTF_FIELD)
#undef SKY_TTF_FIELD
};

/// SDL2_ttf, opened at the first call; null if it cannot be, with `error` (if given) saying why.
const TtfLibrary* ttfLibrary(std::string* error = nullptr);

}  // namespace sky
