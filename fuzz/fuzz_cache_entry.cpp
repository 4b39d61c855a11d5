// The disk cache's entry reader: any bytes under an entry's name give a miss or the payload that
// was written, never a crash, an overread or someone else's payload. The first byte picks how the
// rest is used: as the whole file; as the payload of a real entry read back; or as a real entry
// with one byte changed or its end cut off.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/data/disk_cache.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch() {
  static const fs::path dir = [] {
    sky::fuzz::quietLogs();
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("skyblade-fuzz-cache-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(scratch(), ec);
    });
    return d;
  }();
  return dir;
}

void put(const fs::path& file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  sky::DiskCache cache(scratch(), "fuzz", 1u << 20);
  const std::string key = "entry";
  const fs::path file = cache.entryPath(key);
  fs::create_directories(cache.folder());
  fs::remove(file);

  std::vector<std::uint8_t> written;
  if (mode == 0) {
    put(file, rest);
  } else {
    // A real entry: its payload is the rest (after two bytes that say where to spoil it).
    const std::size_t skip = mode == 2 ? std::min<std::size_t>(3, rest.size()) : 0;
    written.assign(rest.begin() + static_cast<std::ptrdiff_t>(skip), rest.end());
    if (!cache.write(key, {7, -3}, written)) __builtin_trap();
    if (mode == 2 && skip == 3) {
      std::ifstream in(file, std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
      const std::size_t at = (static_cast<std::size_t>(rest[0]) << 8 | rest[1]) % bytes.size();
      if (rest[2] == 0)
        bytes.resize(at);  // cut off
      else
        bytes[at] ^= rest[2];  // one byte changed
      put(file, bytes);
    }
  }
  sky::DiskCache::Shape shape;
  std::vector<std::uint8_t> payload;
  const bool hit = cache.read(key, shape, payload);
  if (mode == 1 && (!hit || payload != written || !(shape == sky::DiskCache::Shape{7, -3})))
    __builtin_trap();  // a whole entry must read back as written
  if (mode == 2 && hit && rest.size() >= 3 && payload != written)
    __builtin_trap();  // a spoilt entry is a miss, never another payload
  (void)cache.takeNotes();
  return 0;
}
