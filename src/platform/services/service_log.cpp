#include "platform/services/service_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/data/data_dir.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

struct OpenLog {
  int fd = -1;
  fs::path path;
  std::uintmax_t size = 0;
  std::uintmax_t limit = kServiceLogDefaultLimit;
  int opens = 0;
  bool troubleReported = false;
  fs::path refusedPath;  ///< no regular file was there: not tried again

  ~OpenLog() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

OpenLog& theLog() {
  static OpenLog log;
  return log;
}

std::string errnoText() {
  // Call it before anything else can change errno.
  return std::error_code(errno, std::generic_category()).message();
}

void reportOnce(OpenLog& log, const std::string& what) {
  // One warning per process: later troubles, even of another kind, stay silent.
  if (log.troubleReported) return;
  log.troubleReported = true;
  logWarning("service log " + log.path.string() + " " + what);
}

// Cuts a torn last line off, so that every line of the file is whole.
void dropTornTail(int fd, std::uintmax_t& size) {
  if (size == 0) return;
  char last = '\n';
  if (::pread(fd, &last, 1, static_cast<off_t>(size - 1)) != 1 || last == '\n') return;
  constexpr std::size_t kChunk = 4096;
  char buf[kChunk];
  std::uintmax_t end = size;
  // Searches backwards in chunks for the last newline. With 10000 bytes and that newline at offset
  // 5000, the second chunk starts at 1808, i is 3193 and 5001 bytes are kept.
  while (end > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(kChunk, end));
    if (::pread(fd, buf, n, static_cast<off_t>(end - n)) != static_cast<ssize_t>(n)) return;
    for (std::size_t i = n; i > 0; --i) {
      if (buf[i - 1] == '\n') {
        const std::uintmax_t keep = end - n + i;
        if (::ftruncate(fd, static_cast<off_t>(keep)) == 0) size = keep;
        return;
      }
    }
    end -= n;
  }
  // No newline anywhere: the whole file is one torn line.
  if (::ftruncate(fd, 0) == 0) size = 0;
}

bool openAt(OpenLog& log, const fs::path& path) {
  log.close();
  if (log.path != path) log.troubleReported = false;  // another folder: its own trouble
  log.path = path;
  // Non-blocking, then regular only: writes to a FIFO under the log's name would stop the main
  // thread once its buffer is full.
  log.fd =
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (log.fd < 0) {
    reportOnce(log, "cannot be opened: " + errnoText());
    return false;
  }
  struct stat st {};
  if (::fstat(log.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    log.close();
    log.refusedPath = path;
    reportOnce(log, "is not a regular file; service calls are not logged");
    return false;
  }
  ::fcntl(log.fd, F_SETFL, ::fcntl(log.fd, F_GETFL) & ~O_NONBLOCK);
  ++log.opens;
  log.size = static_cast<std::uintmax_t>(st.st_size);
  dropTornTail(log.fd, log.size);
  return true;
}

// The open file is still the one at `path` (not removed or replaced from outside).
bool stillThere(const OpenLog& log, const fs::path& path) {
  if (log.fd < 0 || log.path != path) return false;
  struct stat onDisk {
  }, open{};
  // Inode and device together identify a file, so one deleted or swapped under the same name is
  // noticed.
  return ::stat(path.c_str(), &onDisk) == 0 && ::fstat(log.fd, &open) == 0 &&
         onDisk.st_ino == open.st_ino && onDisk.st_dev == open.st_dev;
}

void rotate(OpenLog& log) {
  fs::path old = log.path;
  old += ".1";
  log.close();
  if (::rename(log.path.c_str(), old.c_str()) != 0) {
    reportOnce(log, "cannot be rotated: " + errnoText());
  }
  // If the rename failed, this reopens the same file and logging goes on past the limit.
  openAt(log, log.path);
}

}  // namespace

fs::path serviceLogPath() {
  return persistentDataPath() / "services.log.jsonl";
}

void recordServiceCall(const nlohmann::json& entry) {
  OpenLog& log = theLog();
  const fs::path path = serviceLogPath();
  if (path == log.refusedPath) return;
  if (!stillThere(log, path) && !openAt(log, path)) return;
  const std::string line = entry.dump() + '\n';
  if (log.size > 0 && log.size + line.size() > log.limit) rotate(log);
  if (log.fd < 0) return;
  const ssize_t n = ::write(log.fd, line.data(), line.size());
  if (n == static_cast<ssize_t>(line.size())) {
    log.size += line.size();
    return;
  }
  // A short write (a full disk) would leave half a line: take it back.
  if (n > 0 && ::ftruncate(log.fd, static_cast<off_t>(log.size)) != 0) {
    log.close();  // the next open cuts the torn line off
  }
  reportOnce(log, "cannot be written: " + (n < 0 ? errnoText() : std::string("disk full")));
}

void setServiceLogLimit(std::uintmax_t bytes) {
  theLog().limit = bytes;
}

int serviceLogOpenCount() {
  // Reopening after a rotation counts as well.
  return theLog().opens;
}

}  // namespace sky
