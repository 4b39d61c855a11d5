// Reading and writing the profile file: crash-safe saves and loads that never lose owned weapons.
#include <system_error>

#include "platform/core/log.h"
#include "platform/data/data_dir.h"
#include "platform/data/durable_file.h"
#include "platform/data/user_file.h"
#include "profile/player_data.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

// A profile is about a hundred and fifty bytes; anything this big is not one.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

fs::path withSuffix(const fs::path& file, const char* suffix) {
  fs::path p = file;
  p += suffix;
  return p;
}

struct FileRead {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string error;
};

FileRead readBytes(const fs::path& path) {
  UserFile in = UserFile::open(path, kMaxFileSize);
  if (!in.ok()) return {std::nullopt, in.problem()};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.size()));
  if (!in.read(bytes.data(), bytes.size())) return {std::nullopt, "cannot read it"};
  return {std::move(bytes), {}};
}

// The stored flags of `path`, or why there are none.
DecodeResult readPlayerData(const fs::path& path) {
  auto read = readBytes(path);
  if (!read.bytes) return {std::nullopt, read.error};
  return decodePlayerData(*read.bytes);
}

// Takes a stored array of any length as the weapon flags.
void adopt(const fs::path& source, std::vector<bool> stored, std::vector<bool>& items) {
  if (stored.size() != kPlayerItemCount) {
    logError("profile file " + source.string() + " holds " + std::to_string(stored.size()) +
             " weapon flags, expected " + std::to_string(kPlayerItemCount) +
             (stored.size() < kPlayerItemCount ? "; the missing ones are taken as not owned"
                                               : "; the extra ones are dropped"));
  }
  stored.resize(kPlayerItemCount, false);
  stored[0] = true;  // the starting weapon can never be lost
  items = std::move(stored);
}

}  // namespace

bool savePlayerItems(const fs::path& file, const std::vector<bool>& items) {
  const fs::path tmp = withSuffix(file, ".tmp");
  std::error_code ec;
  std::string error;
  if (!writeSynced(tmp, encodePlayerData(items, kPlayerDataLibraryName), error)) {
    fs::remove(tmp, ec);
    logError("profile file " + file.string() + " not saved: " + error);
    return false;
  }

  // Keep the file being replaced as the backup, but only if it is a good one: a damaged file
  // must never push out the last good backup.
  if (auto previous = readBytes(file); previous.bytes && decodePlayerData(*previous.bytes).items) {
    const fs::path bak = withSuffix(file, ".bak");
    const fs::path bakTmp = withSuffix(file, ".bak.tmp");
    bool kept = writeSynced(bakTmp, *previous.bytes, error);
    kept = kept && renameOver(bakTmp, bak, error);
    if (!kept) {
      fs::remove(bakTmp, ec);
      logWarning("profile file " + file.string() + ": backup not kept: " + error);
    }
  }

  if (!renameOver(tmp, file, error)) {
    fs::remove(tmp, ec);
    logError("profile file " + file.string() + " not saved: " + error);
    return false;
  }
  if (!syncFolder(file.parent_path())) {
    logWarning("profile file " + file.string() + " saved, but its folder could not be synced");
  }
  dataWritten();
  return true;
}

void loadPlayerItems(const fs::path& file, std::vector<bool>& items) {
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return;  // nothing bought yet

  auto main =
      ec ? DecodeResult{std::nullopt, "cannot read it: " + ec.message()} : readPlayerData(file);
  if (main.items) {
    adopt(file, std::move(*main.items), items);
    return;
  }
  const std::string problem = "profile file " + file.string() + " is unusable (" + main.error + ")";
  const fs::path bak = withSuffix(file, ".bak");
  if (!fs::exists(bak, ec)) {
    logError(problem + "; there is no backup, the owned weapons are left as they are");
    return;
  }
  auto backup = readPlayerData(bak);
  if (!backup.items) {
    logError(problem + "; the backup " + bak.string() + " is unusable too (" + backup.error +
             "), the owned weapons are left as they are");
    return;
  }
  logError(problem + "; the owned weapons are restored from the backup " + bak.string());
  adopt(bak, std::move(*backup.items), items);
}

}  // namespace sky
