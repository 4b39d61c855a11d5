#pragma once
// The persistent data folder: where the profile file, the preferences and the service logs live.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace sky {

/// The folder to use, first found of: the --data-dir option, $SKYBLADE_DATA_DIR,
/// $XDG_DATA_HOME/skyblade, $HOME/.local/share/skyblade (empty or relative XDG values are
/// skipped, as the XDG rules ask). Creates it; a folder that cannot be created is logged.
std::filesystem::path resolveDataDir(const std::optional<std::string>& cliOption);

/// Holds the data folder for this process alone while it lives (an advisory lock on the folder
/// itself, released by the system when the process ends, even by a kill).
class DataDirLock {
 public:
  /// Null with `error` set when another process holds the folder (or it cannot be opened).
  static std::unique_ptr<DataDirLock> acquire(const std::filesystem::path& dir, std::string& error);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

/// The folder in use. Until the executable sets one it is a per-process folder under the system
/// temp dir (created on first use), so tests never write into the player's folder.
const std::filesystem::path& persistentDataPath();
void setPersistentDataPath(std::filesystem::path path);

/// Says that files in the data folder have changed. The browser build then copies the folder to
/// the page's lasting storage (IndexedDB) in the background; elsewhere the files are already
/// where they last, and this does nothing.
void dataWritten();

}  // namespace sky
