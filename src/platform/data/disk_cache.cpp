#include "platform/data/disk_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/data/user_file.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

constexpr char kMagic[8] = {'S', 'K', 'Y', 'C', 'A', 'C', 'H', 'E'};
// readRaw refuses any other number, so a change to the header's layout needs a new one.
constexpr std::uint32_t kFormat = 1;
// magic, format, key length, shape (2), payload length (8), checksum (8)
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4 + 8 + 8;

// Nineteen bytes take two 8-byte steps and then three single ones. Words are loaded in the
// machine's own byte order, so the result is for files used on the same kind of machine.
std::uint64_t hashBytes(const std::uint8_t* p, std::size_t n, std::uint64_t h) {
  // Eight bytes a step: a background's 2 MB are checked in well under a millisecond.
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  for (; i < n; ++i) {
    h = (h ^ p[i]) * kMul;
    h ^= h >> 29;
  }
  // The length is mixed in last.
  return h ^ n;
}
std::uint64_t hashText(std::string_view s) {
  return hashBytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size(), 0x5ca1ab1eull);
}

std::string hex(std::uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  // Fills from the right and keeps leading zeros, so names have a fixed width: 0x2f gives fourteen
  // zeros and then 2f.
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = digits[v & 15];
  return s;
}

template <class T>
void put(std::uint8_t*& at, T v) {
  // Copied by memcpy because a field's place in the byte buffer need not be aligned for its type.
  std::memcpy(at, &v, sizeof v);
  at += sizeof v;
}
template <class T>
T get(const std::uint8_t*& at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  at += sizeof v;
  return v;
}

// What the header's checksum covers besides the payload: the fields and the full key.
std::uint64_t headerSeed(const std::string& fullKey, DiskCache::Shape s, std::uint64_t bytes) {
  // Two 4-byte shape fields and the 8-byte length fill the buffer exactly. The result seeds the
  // payload's hash, so a changed shape or key breaks the checksum even if the payload is intact.
  std::uint8_t f[16];
  std::uint8_t* at = f;
  put(at, s.a);
  put(at, s.b);
  put(at, bytes);
  return hashBytes(f, sizeof f, hashText(fullKey));
}

bool writeAll(int fd, const void* from, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(from);
  while (n > 0) {
    ssize_t put = ::write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Counts only the regular files directly inside; a folder that does not exist yet gives 0.
std::uint64_t folderBytes(const fs::path& dir) {
  std::error_code ec;
  std::uint64_t total = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) total += it->file_size(sizeError);
  }
  return total;
}

// A file or folder of the cache with the time it was last used, and its bytes.
struct Aged {
  fs::path path;
  fs::file_time_type used;
  std::uint64_t bytes;
};
void oldestFirst(std::vector<Aged>& v) {
  std::sort(v.begin(), v.end(), [](const Aged& a, const Aged& b) {
    return a.used != b.used ? a.used < b.used : a.path < b.path;
  });
}

// Removes the folder's files, least recently used (read or written) first, until at most
// `keepBytes` remain; what remains. Damaged entries and stray files count like entries.
std::uint64_t dropLeastRecentlyUsed(const fs::path& dir, std::uint64_t keepBytes) {
  std::vector<Aged> files;
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    // Another writer's temp file is about to become an entry.
    if (!it->is_regular_file(e) || it->path().string().find(".tmp.") != std::string::npos) continue;
    const std::uint64_t bytes = it->file_size(e);
    if (e) continue;
    files.push_back({it->path(), it->last_write_time(e), bytes});
    total += bytes;
  }
  oldestFirst(files);
  for (const Aged& f : files) {
    if (total <= keepBytes) break;
    std::error_code e;
    if (fs::remove(f.path, e)) total -= f.bytes;
  }
  return total;
}

}  // namespace

DiskCache::DiskCache(fs::path root, std::string version, std::uint64_t maxBytes)
    : root_(std::move(root)), version_(std::move(version)), maxBytes_(maxBytes) {
  // Each version gets its own folder, so entries of another version are not looked at and trim can
  // drop them a folder at a time.
  folder_ = root_ / ("v-" + hex(hashText(version_)));
}

DiskCache::~DiskCache() {
  // Queued jobs hold a bare `this`, so they must finish before the members go.
  flush();
}

// The readable part is cut to 60 characters and may be the same for two keys, so the hash of the
// whole key follows it. "clip/jump" becomes clip_jump, a dash, 16 hex digits and .bin.
fs::path DiskCache::entryPath(std::string_view key) const {
  std::string name;
  for (char c : key.substr(0, 60))
    name += (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') ? c : '_';
  return folder_ / (name + "-" + hex(hashText(key)) + ".bin");
}

void DiskCache::note(std::string line) {
  std::lock_guard lock(mutex_);
  notes_.push_back(std::move(line));
  hasNotes_ = true;
}

std::vector<std::string> DiskCache::takeNotes() {
  std::lock_guard lock(mutex_);
  hasNotes_ = false;
  // The list is taken and the flag cleared under one lock, so a note added meanwhile is not lost.
  return std::exchange(notes_, {});
}

DiskCache::Counts DiskCache::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

bool DiskCache::readRaw(std::string_view key, Shape& shape,
                        const std::function<void*(std::size_t)>& payloadFor) {
  const fs::path file = entryPath(key);
  const std::string fullKey = version_ + '\n' + std::string(key);
  auto miss = [&](const char* why) {
    std::lock_guard lock(mutex_);
    ++counts_.misses;
    if (why) {
      ++counts_.damaged;
      notes_.push_back("cache entry " + file.string() + " " + why + "; made again");
      hasNotes_ = true;
      // Out of the way (and out of the folder's size) so that the entry made again replaces it.
      struct stat st {};
      if (::lstat(file.c_str(), &st) == 0 && ::unlink(file.c_str()) == 0 && sized_ &&
          S_ISREG(st.st_mode))
        bytesInFolder_ -= std::min(bytesInFolder_, static_cast<std::uint64_t>(st.st_size));
    }
    return false;
  };
  // Non-blocking and regular only: a FIFO or device under an entry's name must not hold a
  // worker (and with it the first frame) up for good.
  UserFile in = UserFile::open(file, kHeaderBytes + fullKey.size() + maxBytes_);
  if (in.trouble() == UserFileTrouble::Missing || in.trouble() == UserFileTrouble::Unreadable)
    return miss(nullptr);
  if (in.trouble() == UserFileTrouble::NotRegular) return miss("is not a regular file");
  if (in.trouble() == UserFileTrouble::TooLarge) return miss("has the wrong length");
  const std::uint64_t fileBytes = in.size();
  std::uint8_t head[kHeaderBytes];
  if (fileBytes < kHeaderBytes || !in.read(head, kHeaderBytes)) return miss("is truncated");
  const std::uint8_t* at = head + 8;
  if (std::memcmp(head, kMagic, 8) != 0 || get<std::uint32_t>(at) != kFormat)
    return miss("is not a cache entry of this format");
  const auto keyBytes = get<std::uint32_t>(at);
  Shape s;
  s.a = get<std::int32_t>(at);
  s.b = get<std::int32_t>(at);
  const auto payloadBytes = get<std::uint64_t>(at);
  const auto sum = get<std::uint64_t>(at);
  if (keyBytes != fullKey.size() || fileBytes < kHeaderBytes + keyBytes)
    return miss("belongs to another key");
  std::string storedKey(keyBytes, '\0');
  if (!in.read(storedKey.data(), keyBytes)) return miss("is truncated");
  if (storedKey != fullKey) return miss("belongs to another key");
  // A length past the cache's bound is no entry of ours, whatever the file's size.
  if (payloadBytes > maxBytes_ || fileBytes != kHeaderBytes + keyBytes + payloadBytes)
    return miss("has the wrong length");
  void* into = payloadFor(static_cast<std::size_t>(payloadBytes));
  if (!into && payloadBytes > 0) return miss("has a payload of the wrong size");
  if (!in.read(into, static_cast<std::size_t>(payloadBytes))) return miss("is truncated");
  if (hashBytes(static_cast<const std::uint8_t*>(into), static_cast<std::size_t>(payloadBytes),
                headerSeed(fullKey, s, payloadBytes)) != sum)
    return miss("is corrupt (checksum)");
  shape = s;
  // Used now: the last to be dropped when the folder must make room.
  ::futimens(in.fd(), nullptr);
  std::lock_guard lock(mutex_);
  ++counts_.hits;
  return true;
}

bool DiskCache::write(std::string_view key, Shape shape, std::span<const std::uint8_t> payload) {
  const std::string fullKey = version_ + '\n' + std::string(key);
  const std::uint64_t entryBytes = kHeaderBytes + fullKey.size() + payload.size();
  {
    std::lock_guard lock(mutex_);
    if (unwritable_) return false;
    if (!sized_) {
      bytesInFolder_ = folderBytes(folder_);
      sized_ = true;
    }
    if (entryBytes > maxBytes_) {
      if (!std::exchange(warnedFull_, true)) {
        notes_.push_back("cache entry " + std::string(key) + " is bigger than the cache folder " +
                         folder_.string() + " may hold; it is not kept");
        hasNotes_ = true;
      }
      return false;
    }
    // Full: the least recently used files go, down to three quarters, so that not every write
    // has to look through the folder.
    if (bytesInFolder_ + entryBytes > maxBytes_)
      bytesInFolder_ = dropLeastRecentlyUsed(
          folder_, std::min(maxBytes_ - entryBytes, maxBytes_ - maxBytes_ / 4));
    bytesInFolder_ += entryBytes;
  }
  auto fail = [&](const std::string& why) {
    std::lock_guard lock(mutex_);
    bytesInFolder_ -= std::min(bytesInFolder_, entryBytes);
    if (!std::exchange(unwritable_, true)) {
      notes_.push_back("cache folder " + folder_.string() + " cannot be written (" + why +
                       "): pictures and sounds are made at every start");
      hasNotes_ = true;
    }
    return false;
  };
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return fail(ec.message());
  const fs::path file = entryPath(key);
  static std::atomic<unsigned> serial{0};
  const fs::path temp = file.string() + ".tmp." + std::to_string(::getpid()) + "." +
                        std::to_string(serial.fetch_add(1));
  std::uint8_t head[kHeaderBytes];
  std::uint8_t* at = head;
  std::memcpy(at, kMagic, 8);
  at += 8;
  put(at, kFormat);
  put(at, static_cast<std::uint32_t>(fullKey.size()));
  put(at, shape.a);
  put(at, shape.b);
  put(at, static_cast<std::uint64_t>(payload.size()));
  put(at, hashBytes(payload.data(), payload.size(), headerSeed(fullKey, shape, payload.size())));
  {
    Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) return fail(std::strerror(errno));
    // No fsync: a cache entry lost to a power cut is made again; one torn by it fails its
    // checksum or its length.
    if (!writeAll(out.fd, head, kHeaderBytes) ||
        !writeAll(out.fd, fullKey.data(), fullKey.size()) ||
        !writeAll(out.fd, payload.data(), payload.size())) {
      const std::string why = std::strerror(errno);
      ::unlink(temp.c_str());
      return fail(why);
    }
  }
  struct stat replaced {};
  const bool replacing = ::lstat(file.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return fail(why);
  }
  std::lock_guard lock(mutex_);
  if (replacing)
    bytesInFolder_ -= std::min(bytesInFolder_, static_cast<std::uint64_t>(replaced.st_size));
  ++counts_.written;
  return true;
}

void DiskCache::writeLaterRaw(std::string_view key, Shape shape,
                              std::span<const std::uint8_t> bytes,
                              std::shared_ptr<const void> owner) {
  {
    std::lock_guard lock(mutex_);
    if (unwritable_) return;
    // Finished tickets are dropped here, so the list does not grow with every write.
    std::erase_if(pending_, [](const WorkerPool::Ticket& t) { return workers().done(t); });
  }
  // Submitted with the mutex released: without worker threads the job runs right here, and write
  // takes that mutex. The captured owner keeps the memory behind `bytes` alive until the job has
  // run.
  auto ticket = workers().submit([this, k = std::string(key), shape, bytes,
                                  owner = std::move(owner)] { write(k, shape, bytes); });
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(ticket));
}

void DiskCache::flush() {
  std::vector<WorkerPool::Ticket> waiting;
  {
    std::lock_guard lock(mutex_);
    // The tickets are moved out so that the wait happens unlocked; the jobs need the mutex to
    // finish. Jobs queued after this point are left for the next flush.
    waiting.swap(pending_);
  }
  workers().waitAll(waiting);
}

void DiskCache::trimLater() {
  auto ticket = workers().submit([this] { trim(); });
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(ticket));
}

void DiskCache::trim() {
  std::error_code ec;
  std::vector<Aged> others;
  std::uint64_t total = 0;
  const auto staleTemp = fs::file_time_type::clock::now() - std::chrono::minutes(10);
  for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e;
    if (!it->is_directory(e)) continue;
    if (it->path() == folder_) {
      // Temp files of a run that ended while writing (a live run's are recent).
      for (fs::directory_iterator f(folder_, e), fend; !e && f != fend; f.increment(e)) {
        std::error_code fe;
        if (f->path().string().find(".tmp.") != std::string::npos &&
            f->last_write_time(fe) < staleTemp)
          fs::remove(f->path(), fe);
      }
      total += folderBytes(folder_);
      continue;
    }
    if (it->path().filename().string().rfind("v-", 0) != 0) continue;  // not ours
    const std::uint64_t bytes = folderBytes(it->path());
    others.push_back({it->path(), it->last_write_time(e), bytes});
    total += bytes;
  }
  oldestFirst(others);
  for (const Aged& f : others) {
    if (total <= maxBytes_) break;
    std::error_code e;
    fs::remove_all(f.path, e);
    if (!e) total -= f.bytes;
  }
  // Still over: this version's own folder gives up its least recently used files.
  if (total > maxBytes_) {
    const std::uint64_t own = folderBytes(folder_);
    const std::uint64_t rest = total - std::min(total, own);
    const std::uint64_t kept =
        dropLeastRecentlyUsed(folder_, maxBytes_ > rest ? maxBytes_ - rest : 0);
    std::lock_guard lock(mutex_);
    if (sized_) bytesInFolder_ = kept;
  }
}

// An empty or relative XDG_CACHE_HOME is passed over in favour of HOME. With neither usable the
// result is an empty path, which the caller must check for.
fs::path defaultCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "skyblade";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".cache" / "skyblade";
  return {};
}

}  // namespace sky
