#include "platform/data/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

namespace sky {
namespace {

const char* kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string errnoText(int e) {
  return std::error_code(e, std::generic_category()).message();
}

}  // namespace

std::string describeBytes(std::uint64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1024ull * 1024) {
    std::snprintf(text, sizeof text, "%llu KiB", static_cast<unsigned long long>(bytes / 1024));
  } else if (bytes < 1024ull * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1f GiB",
                  static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
  }
  return text;
}

UserFile::~UserFile() {
  if (fd_ >= 0) ::close(fd_);
}

UserFile::UserFile(UserFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      trouble_(other.trouble_),
      problem_(std::move(other.problem_)) {}

UserFile& UserFile::operator=(UserFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    trouble_ = other.trouble_;
    problem_ = std::move(other.problem_);
  }
  return *this;
}

UserFile UserFile::open(const std::filesystem::path& file, std::uint64_t maxBytes) {
  UserFile f;
  const std::string name = file.string();
  // O_NONBLOCK: opening a FIFO with no writer, or a device, returns at once instead of waiting.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    f.trouble_ = e == ENOENT ? UserFileTrouble::Missing : UserFileTrouble::Unreadable;
    f.problem_ = e == ENOENT ? name + " does not exist" : name + " cannot be read: " + errnoText(e);
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    f.trouble_ = UserFileTrouble::Unreadable;
    f.problem_ = name + " cannot be read: " + errnoText(errno);
    ::close(fd);
    return f;
  }
  if (!S_ISREG(st.st_mode)) {
    f.trouble_ = UserFileTrouble::NotRegular;
    f.problem_ = name + " is " + kindOf(st.st_mode) + ", not a regular file";
    ::close(fd);
    return f;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes) {
    f.trouble_ = UserFileTrouble::TooLarge;
    f.problem_ = name + " is " + describeBytes(size) + ", more than the " +
                 describeBytes(maxBytes) + " it may hold";
    ::close(fd);
    return f;
  }
  // A regular file never blocks; reads go on in the ordinary blocking way.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  f.fd_ = fd;
  f.size_ = size;
  f.trouble_ = UserFileTrouble::None;
  return f;
}

bool UserFile::read(void* into, std::size_t n) {
  auto* p = static_cast<unsigned char*>(into);
  while (n > 0) {
    const ssize_t got = ::read(fd_, p, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::string> readUserFile(const std::filesystem::path& file, std::uint64_t maxBytes,
                                        std::string& problem, UserFileTrouble* trouble) {
  UserFile f = UserFile::open(file, maxBytes);
  if (trouble) *trouble = f.trouble();
  if (!f.ok()) {
    problem = f.problem();
    return std::nullopt;
  }
  // The size seen at open, and never more: a file that grows meanwhile is read as it was.
  std::string bytes(static_cast<std::size_t>(f.size()), '\0');
  if (!f.read(bytes.data(), bytes.size())) {
    if (trouble) *trouble = UserFileTrouble::Unreadable;
    problem = file.string() + " cannot be read: it ended early or a read failed";
    return std::nullopt;
  }
  return bytes;
}

std::string userFileProblem(const std::filesystem::path& file, std::uint64_t maxBytes) {
  UserFile f = UserFile::open(file, maxBytes);
  return f.ok() || f.trouble() == UserFileTrouble::Missing ? std::string() : f.problem();
}

}  // namespace sky
