// The exported-profile reader: any bytes give a whole profile or a reason, never a crash, and a
// profile it accepts reads back the same after being written out again.
#include <cstdint>

#include "fuzz_support.h"
#include "profile/profile_transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::quietLogs();
  const auto decoded = sky::decodeProfile(sky::fuzz::asText(data, size));
  if (!decoded.profile) {
    if (decoded.error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const auto again = sky::decodeProfile(sky::encodeProfile(*decoded.profile));
  if (!again.profile || !(*again.profile == *decoded.profile)) __builtin_trap();
  return 0;
}
