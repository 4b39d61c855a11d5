#pragma once
// The whole profile as one portable file, the same in every build: every stored preference of
// the profile, the owned weapons and the stored run, as versioned JSON with a checksum. An
// import checks everything before it changes anything, keeps the profile it replaces as a backup
// (itself such a file) and replaces the profile in one transaction of the store.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/saved_run.h"

namespace sky {

struct ProfileSnapshot {
  std::map<std::string, int> values;       ///< the int preferences present in the profile
  std::optional<std::string> oldDateTime;  ///< the packed date of the last daily reset
  std::vector<bool> playerItems;           ///< owned flag per weapon
  std::optional<SavedRun> savedRun;
  /// The newcomer's hints already shown (absent in files from before hints were kept).
  std::optional<std::vector<std::string>> hintsShown;
  bool operator==(const ProfileSnapshot&) const = default;
};

inline constexpr int kProfileFileVersion = 1;
/// An exported profile is well under a kilobyte; a file above this is refused unread.
inline constexpr std::size_t kMostProfileFileBytes = 64 * 1024;
/// The name of an exported profile in the player's documents folder.
inline constexpr std::string_view kProfileExportName = "skyblade-profile.json";
/// The profile an import replaced, in the data folder.
inline constexpr std::string_view kProfileBackupName = "profile-backup.json";

/// The profile as it is stored now (`items`: the owned weapons as the game holds them).
ProfileSnapshot captureProfile(const std::vector<bool>& items);
/// The file's text.
std::string encodeProfile(const ProfileSnapshot& profile);

struct ProfileDecode {
  std::optional<ProfileSnapshot> profile;
  std::string error;  ///< what is wrong, naming the field, when `profile` is empty
};
/// The JSON text `text` with its checksum set to match what it holds (tools and tests that
/// write profiles by hand); nullopt when it is no JSON object.
std::optional<std::string> sealProfileText(std::string_view text);
/// Checks every part of a file's text; never throws.
ProfileDecode decodeProfile(std::string_view text);

/// Writes the current profile to `file` (whole or not at all). `message` says what happened.
bool exportProfile(const std::filesystem::path& file, std::string& message);
/// Replaces the profile with the one in `file`; on any problem nothing changes. The profile
/// replaced is kept in the data folder as kProfileBackupName.
bool importProfile(const std::filesystem::path& file, std::string& message);
/// Where the backup of the last import's replaced profile is kept.
std::filesystem::path profileBackupFile();
/// The player's documents folder: $XDG_DOCUMENTS_DIR, else the one user-dirs.dirs names, else
/// ~/Documents (empty without HOME).
std::filesystem::path documentsFolder();
/// Where a file the player takes out of the game is written on a desktop: the documents folder,
/// else the data folder.
std::filesystem::path exportFolder();

/// Finishes an import cut short after the store was replaced: writes the owned weapons it
/// stored. Called where the profile file is read.
void completeImport();

}  // namespace sky
