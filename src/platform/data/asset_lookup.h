#pragma once
// Finding the game data at run time, relative to the executable, so that an installed copy, a
// build tree and a prefix moved elsewhere all start without being told where the data is.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sky {

/// The folder of the running executable; empty where the system does not say.
std::filesystem::path executableDir();

/// The folders that may hold the game data, in the order they are tried: the installed layout
/// beside `exeDir` (games/ -> share/games/skyblade/), then the assets/ link of a build tree.
/// An empty `exeDir` gives "assets" under the working folder.
std::vector<std::filesystem::path> assetDirCandidates(const std::filesystem::path& exeDir);

/// True if `dir` holds game data (a scenes/ folder).
bool holdsGameData(const std::filesystem::path& dir);

/// The data folder to use: `chosen` (from --assets) if given, else the first candidate holding
/// game data. On failure nullopt, and `error` names every folder tried.
std::optional<std::filesystem::path> chooseAssetDir(
    const std::optional<std::string>& chosen, const std::vector<std::filesystem::path>& candidates,
    std::string& error);

/// chooseAssetDir() over the candidates beside this executable; sets assetDir() on success.
bool selectAssetDir(const std::optional<std::string>& chosen, std::string& error);

}  // namespace sky
