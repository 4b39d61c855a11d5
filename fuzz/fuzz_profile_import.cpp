// The exported-profile reader: any bytes give a whole profile or a reason, never a crash, and a
// profile it accepts reads back the same after being written out again. Half of the inputs are
// sealed with a matching checksum first, so that the checks behind it are reached too.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "profile/profile_transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::quietLogs();
  std::string text = sky::fuzz::asText(data, size);
  if (size > 0 && (data[0] & 1) != 0)
    if (auto sealed = sky::sealProfileText(text)) text = *sealed;
  const auto decoded = sky::decodeProfile(text);
  if (!decoded.profile) {
    if (decoded.error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const auto again = sky::decodeProfile(sky::encodeProfile(*decoded.profile));
  if (!again.profile || !(*again.profile == *decoded.profile)) __builtin_trap();
  return 0;
}
