// Reading and writing the profile file: crash-safe saves and loads that never lose owned weapons.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/core/log.h"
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

std::string lastError() {
  return std::error_code(errno, std::generic_category()).message();
}

// Writes the whole file and syncs it, so a rename afterwards can only expose complete data.
bool writeDurably(const fs::path& path, const std::vector<std::uint8_t>& bytes,
                  std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + lastError();
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + path.string() + ": " + lastError();
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    error = "cannot sync " + path.string() + ": " + lastError();
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = "cannot close " + path.string() + ": " + lastError();
    return false;
  }
  return true;
}

// Makes a rename inside `folder` itself durable.
bool syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

struct FileRead {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string error;
};

FileRead readBytes(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return {std::nullopt, "cannot read it: " + ec.message()};
  if (size > kMaxFileSize) return {std::nullopt, "it is " + std::to_string(size) + " bytes long"};
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    return {std::nullopt, "cannot read it"};
  }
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
  if (!writeDurably(tmp, encodePlayerData(items, kPlayerDataLibraryName), error)) {
    fs::remove(tmp, ec);
    logError("profile file " + file.string() + " not saved: " + error);
    return false;
  }

  // Keep the file being replaced as the backup, but only if it is a good one: a damaged file
  // must never push out the last good backup.
  if (auto previous = readBytes(file); previous.bytes && decodePlayerData(*previous.bytes).items) {
    const fs::path bak = withSuffix(file, ".bak");
    const fs::path bakTmp = withSuffix(file, ".bak.tmp");
    bool kept = writeDurably(bakTmp, *previous.bytes, error);
    if (kept) {
      fs::rename(bakTmp, bak, ec);
      kept = !ec;
      if (!kept) error = "cannot rename " + bakTmp.string() + ": " + ec.message();
    }
    if (!kept) {
      fs::remove(bakTmp, ec);
      logWarning("profile file " + file.string() + ": backup not kept: " + error);
    }
  }

  fs::rename(tmp, file, ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove(tmp, ec);
    logError("profile file " + file.string() + " not saved: cannot rename " + tmp.string() +
             " over it: " + why);
    return false;
  }
  if (!syncFolder(file.parent_path())) {
    logWarning("profile file " + file.string() + " saved, but its folder could not be synced");
  }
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
