#include "platform/data/file_exchange.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A Blob of the file, given to a link the page clicks: the browser saves it as a download.
// clang-format off
EM_JS(int, sky_offer_download, (const char* path, const char* name), {
  try {
    const data = FS.readFile(UTF8ToString(path));
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([data], { type: "application/json" }));
    link.download = UTF8ToString(name);
    link.style.display = "none";
    document.body.appendChild(link);
    link.click();
    setTimeout(() => { URL.revokeObjectURL(link.href); link.remove(); }, 60000);
    return 1;
  } catch (e) {
    console.warn("skyblade: the download could not be offered: " + e);
    return 0;
  }
});

// One hidden file input; what is picked is copied into the game"s file system and announced.
EM_JS(int, sky_ask_for_file, (const char* into, const char* accept, double maxBytes), {
  const target = UTF8ToString(into);
  let input = document.getElementById("skyblade-file-input");
  if (!input) {
    input = document.createElement("input");
    input.type = "file";
    input.id = "skyblade-file-input";
    input.style.display = "none";
    document.body.appendChild(input);
  }
  input.accept = UTF8ToString(accept);
  input.value = "";
  input.onchange = () => {
    const file = input.files && input.files[0];
    if (!file) return;
    // One byte past the bound is enough for the game to refuse a file that is too large.
    file.slice(0, maxBytes + 1).arrayBuffer().then((buffer) => {
      FS.writeFile(target, new Uint8Array(buffer));
      Module.skybladeFilePicked = true;
    }, (e) => console.warn("skyblade: the chosen file could not be read: " + e));
  };
  input.click();
  return 1;
});

EM_JS(int, sky_take_picked_file, (), {
  if (!Module.skybladeFilePicked) return 0;
  Module.skybladeFilePicked = false;
  return 1;
});
// clang-format on

namespace sky {
namespace {
std::filesystem::path g_pickInto;  // where the picker writes the chosen file
}  // namespace

bool userFilesThroughPage() {
  return true;
}

bool offerDownload(const std::filesystem::path& file, const std::string& name) {
  return sky_offer_download(file.c_str(), name.c_str()) != 0;
}

bool askForFile(const std::filesystem::path& into, const std::string& accept,
                std::uint64_t maxBytes) {
  g_pickInto = into;
  return sky_ask_for_file(into.c_str(), accept.c_str(), static_cast<double>(maxBytes)) != 0;
}

std::optional<std::filesystem::path> takePickedFile() {
  if (sky_take_picked_file() == 0) return std::nullopt;
  return g_pickInto;
}

}  // namespace sky

#else

namespace sky {

bool userFilesThroughPage() {
  return false;
}
bool offerDownload(const std::filesystem::path&, const std::string&) {
  return false;
}
bool askForFile(const std::filesystem::path&, const std::string&, std::uint64_t) {
  return false;
}
std::optional<std::filesystem::path> takePickedFile() {
  return std::nullopt;
}

}  // namespace sky

#endif
