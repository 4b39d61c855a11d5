#pragma once
// Finished generated content (pictures, sound) kept on disk so that a later start reads it
// instead of making it again. Entries live in a folder per generator version: an entry is only
// ever read back by the version that wrote it, and it names its own key, so a stale or foreign
// file is never taken for another. Entries are written to a temp file and renamed into place on
// the worker pool; a damaged entry is reported (see takeNotes) and treated as missing; a folder
// that cannot be written costs nothing but the speed-up. Other versions' folders are removed,
// oldest first, while the whole cache is over its bound; past it still, and whenever a write
// finds the folder full, this version's least recently used entries go, so a full or damaged
// cache heals on its own.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/worker_pool.h"

namespace sky {

class DiskCache {
 public:
  /// Two numbers an entry carries beside its payload (a picture's width and height).
  struct Shape {
    std::int32_t a = 0, b = 0;
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  struct Counts {
    int hits = 0;     ///< entries read back whole
    int misses = 0;   ///< no entry, or a damaged one
    int damaged = 0;  ///< entries found but not usable (truncated, corrupt, foreign)
    int written = 0;  ///< entries written
  };

  /// `root` is the cache folder (made when first written); `version` names the generator.
  /// `maxBytes` bounds the whole folder: no entry is written past it.
  DiskCache(std::filesystem::path root, std::string version, std::uint64_t maxBytes);
  ~DiskCache();
  DiskCache(const DiskCache&) = delete;
  DiskCache& operator=(const DiskCache&) = delete;

  /// Reads the entry for `key` into `payload` (resized to fit); false if there is none or it is
  /// damaged. Any thread.
  template <class T>
  bool read(std::string_view key, Shape& shape, std::vector<T>& payload) {
    return readRaw(key, shape, [&](std::size_t bytes) -> void* {
      if (bytes % sizeof(T) != 0) return nullptr;
      payload.resize(bytes / sizeof(T));
      return payload.data();
    });
  }
  /// Writes the entry on the worker pool (the data is kept alive by `owner` until then).
  template <class T>
  void writeLater(std::string_view key, Shape shape, std::shared_ptr<const std::vector<T>> data) {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data->data()),
                                        data->size() * sizeof(T));
    writeLaterRaw(key, shape, bytes, std::move(data));
  }
  /// Writes the entry now, on this thread; false if it could not be written.
  bool write(std::string_view key, Shape shape, std::span<const std::uint8_t> payload);
  /// Waits for the writes started so far.
  void flush();
  /// Removes other versions' folders, oldest first, while the cache is over its bound, and temp
  /// files left by a run that ended while writing. On the worker pool.
  void trimLater();
  void trim();

  /// What went wrong since the last call (damaged entries, folders that cannot be written), one
  /// line each, for the main thread to log.
  std::vector<std::string> takeNotes();
  bool hasNotes() const { return hasNotes_.load(); }
  Counts counts() const;

  /// The file holding `key` (it may not exist).
  std::filesystem::path entryPath(std::string_view key) const;
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& version() const { return version_; }

 private:
  bool readRaw(std::string_view key, Shape& shape,
               const std::function<void*(std::size_t)>& payloadFor);
  void writeLaterRaw(std::string_view key, Shape shape, std::span<const std::uint8_t> bytes,
                     std::shared_ptr<const void> owner);
  void note(std::string line);

  std::filesystem::path root_, folder_;
  std::string version_;
  std::uint64_t maxBytes_;
  mutable std::mutex mutex_;
  std::vector<std::string> notes_;
  std::atomic<bool> hasNotes_{false};
  Counts counts_;
  std::vector<WorkerPool::Ticket> pending_;
  std::uint64_t bytesInFolder_ = 0;
  bool sized_ = false;       ///< bytesInFolder_ has been measured
  bool unwritable_ = false;  ///< a write failed: no more are tried
  bool warnedFull_ = false;
};

/// The cache folder for a user: $XDG_CACHE_HOME/skyblade, else $HOME/.cache/skyblade (empty or
/// relative XDG values are skipped); empty when there is neither.
std::filesystem::path defaultCacheDir();

}  // namespace sky
