#pragma once
// What the fuzz targets share: quiet logs, the game registered, and a scratch copy of the asset
// folder (in memory when the machine has /dev/shm) for targets that read files by name.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/core/log.h"
#include "platform/data/assets.h"

namespace sky::fuzz {

inline std::string asText(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

inline void quietLogs() {
  setLogQuiet(true);
  setLogSink([](LogLevel, const std::string&) {});
}

/// Registers the game's behaviours and points the asset folder at a scratch copy of the real one.
inline const std::filesystem::path& scratchAssets() {
  static const std::filesystem::path dir = [] {
    quietLogs();
    registerGame();
    namespace fs = std::filesystem;
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("skyblade-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::copy(SKY_ASSET_DIR, d, fs::copy_options::recursive);
    setAssetDir(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(assetDir(), ec);
    });
    return d;
  }();
  return dir;
}

}  // namespace sky::fuzz
