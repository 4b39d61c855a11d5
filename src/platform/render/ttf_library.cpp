/*
 * Fills one table of SDL2_ttf function pointers, from linked symbols in the browser build and from
 * the shared library elsewhere, and hands out that same table on later calls.
 */
#include "platform/render/ttf_library.h"

#include "platform/core/library_loader.h"

namespace sky {

const TtfLibrary* ttfLibrary(std::string* error) {
  // A static local, so a failed open is kept too, never retried.
  static const LoadedLibrary<TtfLibrary> lib = [] {
    LoadedLibrary<TtfLibrary> l;
#ifdef __EMSCRIPTEN__
#define SKY_TTF_LINKED(name) l.api.name = &TTF_##name;
    SKY_TTF_FUNCTIONS(SKY_TTF_LINKED)
#undef SKY_TTF_LINKED
    l.open = true;
#else
#define SKY_TTF_ENTRY(name) entryPoint("TTF_" #name, l.api.name),
    const EntryPoint entries[] = {SKY_TTF_FUNCTIONS(SKY_TTF_ENTRY)};
#undef SKY_TTF_ENTRY
    l.open = openLibrary("libSDL2_ttf-2.0.so.0", entries, l.error) != nullptr;
#endif
    return l;
  }();
  if (error) *error = lib.error;
  return lib.get();
}

}  // namespace sky
