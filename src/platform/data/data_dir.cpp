#include "platform/data/data_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/core/log.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

fs::path chooseDataDir(const std::optional<std::string>& cliOption) {
  if (cliOption && !cliOption->empty()) return *cliOption;
  if (auto dir = env("SKYBLADE_DATA_DIR")) return *dir;
  if (auto xdg = env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) {
    return fs::path(*xdg) / "skyblade";
  }
  if (auto home = env("HOME")) return fs::path(*home) / ".local" / "share" / "skyblade";
  // No home at all (a bare service account): keep the data beside the working folder.
  return fs::current_path() / "skyblade-data";
}

std::optional<fs::path>& chosen() {
  static std::optional<fs::path> path;
  return path;
}

// The temp default is removed at exit when nothing was written into it.
struct DefaultFolder {
  fs::path path;
  ~DefaultFolder() {
    std::error_code ec;
    if (!path.empty() && fs::is_empty(path, ec)) fs::remove(path, ec);
  }
};

}  // namespace

fs::path resolveDataDir(const std::optional<std::string>& cliOption) {
  const fs::path dir = chooseDataDir(cliOption);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) logError("data folder " + dir.string() + " cannot be created: " + ec.message());
  return dir;
}

std::unique_ptr<DataDirLock> DataDirLock::acquire(const fs::path& dir, std::string& error) {
  // The folder itself is locked, so a read-only folder can be held too and no file is left.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "the data folder " + dir.string() +
            " cannot be opened: " + std::error_code(errno, std::generic_category()).message();
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    error = err == EWOULDBLOCK
                ? "the data folder " + dir.string() +
                      " is in use by another running skyblade; close it first (or use another "
                      "--data-dir)"
                : "the data folder " + dir.string() + " cannot be locked: " +
                      std::error_code(err, std::generic_category()).message();
    return nullptr;
  }
  return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() {
  ::close(fd_);  // closing the only descriptor releases the lock
}

const fs::path& persistentDataPath() {
  auto& path = chosen();
  if (!path) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    static DefaultFolder folder;
    folder.path = base / ("skyblade-" + std::to_string(getpid()));
    fs::create_directories(folder.path, ec);
    path = folder.path;
  }
  return *path;
}

void setPersistentDataPath(fs::path path) {
  chosen() = std::move(path);
}

#ifdef __EMSCRIPTEN__
void dataWritten() {
  // The page's script copies the folder to IndexedDB in the background, one copy at a time.
  EM_ASM({
    if (Module.skybladeDataWritten) Module.skybladeDataWritten();
  });
}
#else
void dataWritten() {}
#endif

}  // namespace sky
