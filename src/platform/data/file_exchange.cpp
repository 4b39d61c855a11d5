#include "platform/data/file_exchange.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A Blob of the file, given to a link the page clicks: the browser saves it as a download.
// clang-format off
EM_JS(int, sky_offer_download, (const char* path, const char* name, const char* type), {
  try {
    const data = FS.readFile(UTF8ToString(path));
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([data], { type: UTF8ToString(type) }));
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

// The page (platform.js) makes and copies the link; its answer comes later.
EM_JS(int, sky_offer_share_link, (const char* path), {
  const platform = window.skybladePlatform;
  if (!platform || !platform.shareReplay) return 0;
  try {
    platform.shareReplay(FS.readFile(UTF8ToString(path)));
    return 1;
  } catch (e) {
    console.warn("skyblade: no link could be made: " + e);
    return 0;
  }
});

EM_JS(int, sky_shared_link_state, (), {
  const platform = window.skybladePlatform;
  const states = { none: 0, pending: 1, copied: 2, shown: 3 };
  return platform && platform.shareState ? (states[platform.shareState()] || 0) : 0;
});

// 0: nothing came, 1: the bytes are in `into`, 2: damaged, 3: too large.
EM_JS(int, sky_take_arrived_replay, (const char* into), {
  const platform = window.skybladePlatform;
  const arrived = platform && platform.takeArrivedReplay ? platform.takeArrivedReplay() : null;
  if (!arrived) return 0;
  if (arrived.bytes) {
    FS.writeFile(UTF8ToString(into), arrived.bytes);
    return 1;
  }
  return arrived.problem === "too-large" ? 3 : 2;
});
// clang-format on

namespace sky {
namespace {
std::filesystem::path g_pickInto;  // where the picker writes the chosen file
}  // namespace

bool userFilesThroughPage() {
  return true;
}

bool offerDownload(const std::filesystem::path& file, const std::string& name,
                   const std::string& type) {
  return sky_offer_download(file.c_str(), name.c_str(), type.c_str()) != 0;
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

bool offerShareLink(const std::filesystem::path& file) {
  return sky_offer_share_link(file.c_str()) != 0;
}

SharedLink sharedLinkState() {
  return static_cast<SharedLink>(sky_shared_link_state());
}

ArrivedReplay takeArrivedReplay(const std::filesystem::path& into) {
  return static_cast<ArrivedReplay>(sky_take_arrived_replay(into.c_str()));
}

}  // namespace sky

#else

namespace sky {

bool userFilesThroughPage() {
  return false;
}
bool offerDownload(const std::filesystem::path&, const std::string&, const std::string&) {
  return false;
}
bool askForFile(const std::filesystem::path&, const std::string&, std::uint64_t) {
  return false;
}
std::optional<std::filesystem::path> takePickedFile() {
  return std::nullopt;
}
bool offerShareLink(const std::filesystem::path&) {
  return false;
}
SharedLink sharedLinkState() {
  return SharedLink::None;
}
ArrivedReplay takeArrivedReplay(const std::filesystem::path&) {
  return ArrivedReplay::None;
}

}  // namespace sky

#endif
