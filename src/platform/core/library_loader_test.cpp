/*
 * Checks library loading against real shared libraries, so SDL2 must be installed where the
 * system's loader finds it. The first two tests call openLibrary() directly and unload what they
 * opened. The last goes through the game's own sound, font and image tables, which stay open.
 */
#include "platform/core/library_loader.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/mixer_library.h"
#include "platform/render/image_library.h"
#include "platform/render/ttf_library.h"

namespace sky {
namespace {

TEST(LibraryLoaderTest, OpensALibraryAndFillsEveryEntryPointOrSaysWhatIsMissing) {
  struct Case {
    const char* file;
    std::vector<const char*> names;
    const char* errorNames;  ///< null: opens
  };
  const Case cases[] = {
      {"libSDL2-2.0.so.0", {"SDL_GetVersion", "SDL_GetRevision"}, nullptr},
      {"libskyblade-no-such-library.so.0", {"SDL_GetVersion"}, "libskyblade-no-such-library.so.0"},
      // The first entry point exists: the later missing one still fails the whole library.
      {"libSDL2-2.0.so.0", {"SDL_GetVersion", "SDL_NoSuchFunction"}, "SDL_NoSuchFunction"},
  };
  for (const Case& c : cases) {
    // The last name tells apart the two cases that open the same SDL file.
    SCOPED_TRACE(std::string(c.file) + " " + c.names.back());
    // Sized once and not resized afterwards, because each entry keeps a pointer to its element
    // here.
    std::vector<void (*)()> slots(c.names.size(), nullptr);
    std::vector<EntryPoint> entries;
    for (std::size_t i = 0; i < c.names.size(); ++i)
      entries.push_back(entryPoint(c.names[i], slots[i]));
    // Starts non-empty so that the success case proves openLibrary() clears it.
    std::string error = "left from before";
    void* handle = openLibrary(c.file, entries, error);
    if (!c.errorNames) {
      ASSERT_NE(handle, nullptr) << error;
      EXPECT_TRUE(error.empty());
      for (auto* slot : slots) EXPECT_NE(slot, nullptr);
      SDL_UnloadObject(handle);
    } else {
      EXPECT_EQ(handle, nullptr);
      EXPECT_NE(error.find(c.errorNames), std::string::npos) << error;
    }
  }
}

TEST(LibraryLoaderTest, AFilledEntryPointCallsTheLibrarysFunction) {
  void (*getVersion)(SDL_version*) = nullptr;
  const EntryPoint entries[] = {entryPoint("SDL_GetVersion", getVersion)};
  std::string error;
  void* handle = openLibrary("libSDL2-2.0.so.0", entries, error);
  ASSERT_NE(handle, nullptr) << error;
  SDL_version loaded{}, linked{};
  getVersion(&loaded);
  // The directly linked SDL gives the expected version; a match shows that the looked-up pointer
  // has the right address and signature.
  SDL_GetVersion(&linked);
  EXPECT_EQ(loaded.major, linked.major);
  EXPECT_EQ(loaded.minor, linked.minor);
  EXPECT_EQ(loaded.patch, linked.patch);
  SDL_UnloadObject(handle);
}

// The installed sound, font and image libraries have every function the game calls, under the
// names it looks them up by.
TEST(LibraryLoaderTest, TheGamesLibrariesOpenWithAllTheirFunctions) {
  std::string error;
  const MixerLibrary* mix = mixerLibrary(&error);
  EXPECT_NE(mix, nullptr) << error;
  const TtfLibrary* ttf = ttfLibrary(&error);
  EXPECT_NE(ttf, nullptr) << error;
  const ImageLibrary* img = imageLibrary(&error);
  // An assert, unlike the checks above, because the next line dereferences img.
  ASSERT_NE(img, nullptr) << error;
  EXPECT_NE(img->SavePNG, nullptr);
  // Opened once: a second call gives the same table.
  EXPECT_EQ(mixerLibrary(), mix);
  EXPECT_EQ(ttfLibrary(), ttf);
}

}  // namespace
}  // namespace sky
