/*
 * Works out which folder holds the game data, starting from the executable's own place on disk.
 * The executable's folder gives a short ordered list of candidates, and the first one with a
 * scenes/ folder is taken; a folder named by the caller replaces that list altogether.
 * selectAssetDir runs the whole chain and records the result through setAssetDir, which is not
 * called on failure.
 */
#include "platform/data/asset_lookup.h"

#include <system_error>

#include "platform/data/assets.h"

#ifndef SKY_ASSETS_FROM_GAMES
#define SKY_ASSETS_FROM_GAMES "../share/games/skyblade"
#endif

namespace sky {
namespace fs = std::filesystem;

fs::path executableDir() {
  std::error_code ec;
  // An error here, as on a system without /proc, ends as an empty path, which assetDirCandidates
  // turns into plain "assets".
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path();
}

std::vector<fs::path> assetDirCandidates(const fs::path& exeDir) {
  if (exeDir.empty()) return {fs::path("assets")};
  // The ".." is folded as text, without touching the disk: with the default setting /usr/games
  // becomes /usr/share/games/skyblade.
  std::vector<fs::path> dirs{(exeDir / SKY_ASSETS_FROM_GAMES).lexically_normal(),
                             exeDir / "assets"};
#ifdef SKY_ASSET_DIR
  // A build that compiles a data folder in (a browser build's packed files) tries it last.
  dirs.emplace_back(SKY_ASSET_DIR);
#endif
  return dirs;
}

bool holdsGameData(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "scenes", ec);
}

std::optional<fs::path> chooseAssetDir(const std::optional<std::string>& chosen,
                                       const std::vector<fs::path>& candidates,
                                       std::string& error) {
  if (chosen) {
    if (holdsGameData(*chosen)) return fs::path(*chosen);
    error = "no game data (a scenes/ folder) in " + *chosen + " given by --assets";
    return std::nullopt;
  }
  std::string tried;
  for (const auto& dir : candidates) {
    if (holdsGameData(dir)) return dir;
    tried += (tried.empty() ? "" : ", ") + dir.string();
  }
  error = "no game data (a scenes/ folder) in any of: " + tried +
          "; reinstall the game or pass --assets DIR";
  return std::nullopt;
}

bool selectAssetDir(const std::optional<std::string>& chosen, std::string& error) {
  auto dir = chooseAssetDir(chosen, assetDirCandidates(executableDir()), error);
  if (!dir) return false;
  setAssetDir(*dir);
  return true;
}

}  // namespace sky
