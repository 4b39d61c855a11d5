#pragma once
// Reading a file from a player's folders (data, cache, config, a font, a replay, an import)
// without trusting what sits under its name: it is opened non-blocking, so a FIFO or a device
// never holds the caller up, and only a regular file no bigger than the caller's bound is read.
// Anything else is one clear line naming the file, for the caller to log before it goes on with
// its default.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sky {

enum class UserFileTrouble {
  None,        ///< a regular file within the bound
  Missing,     ///< nothing under that name
  NotRegular,  ///< a FIFO, a device, a folder, a socket
  TooLarge,    ///< more bytes than the bound
  Unreadable,  ///< open or read failed (permissions, I/O)
};

/// An open regular file of bounded size; closed with the object.
class UserFile {
 public:
  UserFile() = default;
  ~UserFile();
  UserFile(UserFile&& other) noexcept;
  UserFile& operator=(UserFile&& other) noexcept;
  UserFile(const UserFile&) = delete;
  UserFile& operator=(const UserFile&) = delete;

  /// Opens `file` for reading if it is a regular file of at most `maxBytes`.
  static UserFile open(const std::filesystem::path& file, std::uint64_t maxBytes);

  bool ok() const { return trouble_ == UserFileTrouble::None; }
  UserFileTrouble trouble() const { return trouble_; }
  /// What is wrong, naming the file ("… is a FIFO, not a regular file"); empty when ok.
  const std::string& problem() const { return problem_; }
  /// The file's size when it was opened.
  std::uint64_t size() const { return size_; }
  /// Reads exactly `n` bytes from where the last read ended; false at a short read or an error.
  bool read(void* into, std::size_t n);
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  UserFileTrouble trouble_ = UserFileTrouble::Missing;
  std::string problem_;
};

/// The whole of a regular file of at most `maxBytes`, or nullopt with `problem` set (see
/// UserFile::problem; `trouble` says which, so a caller may stay quiet about a missing file).
std::optional<std::string> readUserFile(const std::filesystem::path& file, std::uint64_t maxBytes,
                                        std::string& problem, UserFileTrouble* trouble = nullptr);

/// The same checks without reading, for a file handed to a library by name (a font, a database):
/// empty when `file` is missing or a regular file within the bound, else the problem.
std::string userFileProblem(const std::filesystem::path& file, std::uint64_t maxBytes);

/// "64 KiB", "2.0 GB": a size for messages.
std::string describeBytes(std::uint64_t bytes);

}  // namespace sky
