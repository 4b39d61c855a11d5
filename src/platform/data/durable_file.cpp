/*
 * Each step first asks for an injected fault and makes the system call only when there is none, so
 * both kinds of failure end in the same error text. A caller runs writeSynced on a temporary file,
 * then renameOver, then syncFolder; no state is kept between the calls. A failed write leaves the
 * partial file in place.
 */
#include "platform/data/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/data/storage_faults.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

std::string errnoText(int err) {
  return std::error_code(err, std::generic_category()).message();
}

// The injected fault for this step, as the failing call would have set errno.
bool faulted(const fs::path& path, int& err) {
  err = storageStep(path.string());
  return err != 0;
}

}  // namespace

bool writeSynced(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
  int err = 0;
  const int fd = faulted(path, err)
                     ? -1
                     : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + errnoText(err ? err : errno);
    return false;
  }
  std::size_t done = 0;
  // Empty `bytes` skip the loop, and the truncated file is still synced.
  while (done < bytes.size()) {
    ssize_t n = -1;
    if (faulted(path, err)) {
      errno = err;
    } else {
      n = ::write(fd, bytes.data() + done, bytes.size() - done);
    }
    // An interrupted write moved nothing, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so it is reported as a full disk.
      error = "cannot write " + path.string() + ": " + errnoText(n == 0 ? ENOSPC : errno);
      ::close(fd);
      return false;
    }
    // A short write goes on from here: 6 of 10 bytes taken leaves 4 at offset 6.
    done += static_cast<std::size_t>(n);
  }
  if (faulted(path, err) || ::fsync(fd) != 0) {
    error = "cannot sync " + path.string() + ": " + errnoText(err ? err : errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    error = "cannot close " + path.string() + ": " + errnoText(errno);
    return false;
  }
  return true;
}

bool renameOver(const fs::path& from, const fs::path& to, std::string& error) {
  int err = 0;
  if (faulted(to, err) || ::rename(from.c_str(), to.c_str()) != 0) {
    error = "cannot rename " + from.string() + " over " + to.string() + ": " +
            errnoText(err ? err : errno);
    return false;
  }
  return true;
}

bool syncFolder(const fs::path& folder) {
  // The parent path of a bare file name is empty and means the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace sky
