// The profile file reader: any bytes give owned flags or a reason, never a crash.
#include <cstdint>
#include <span>

#include "profile/player_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = sky::decodePlayerData(std::span<const std::uint8_t>(data, size));
  if (result.items && result.items->size() > size) __builtin_trap();  // one byte per flag
  return 0;
}
