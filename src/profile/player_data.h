#pragma once
// The profile file: the owned-weapon flags as one serialized `PlayerData` record, in the
// record-structured binary format the game has always used (six records, little-endian).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

/// Name of the profile file inside the persistent data folder.
constexpr std::string_view kPlayerDataFileName = "/playerInfo.dat";
/// Display name of the library that defines the record class, as written into the file.
constexpr std::string_view kPlayerDataLibraryName =
    "sky_game, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::vector<std::uint8_t> encodePlayerData(const std::vector<bool>& playerItems,
                                           std::string_view libraryName);

struct DecodeResult {
  std::optional<std::vector<bool>> items;  ///< the array as stored, of whatever length
  std::string error;                       ///< what is wrong, when `items` is empty
};
/// Accepts any library name; rejects any other record class, layout, truncation or trailing data.
DecodeResult decodePlayerData(std::span<const std::uint8_t> bytes);

/// Writes the flags so that a crash at any moment leaves either the old or the new file: a
/// temporary file is synced and renamed over, and the previous good file is kept as
/// "<file>.bak". Logs and returns false on failure; never throws.
bool savePlayerItems(const std::filesystem::path& file, const std::vector<bool>& items);

/// Reads the flags into `items`. Absent file: nothing changes. An unusable file is logged and the
/// backup is tried; when neither serves, `items` keeps its flags. A stored array of another
/// length is padded with not-owned or cut to the weapon count (the length `items` comes with);
/// weapon 0 is always owned.
void loadPlayerItems(const std::filesystem::path& file, std::vector<bool>& items);

}  // namespace sky
