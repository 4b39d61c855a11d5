// settings.json: any text gives settings (defaults for a bad one), never a crash.
#include "app/settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (sky::fuzz::quietLogs(), true);
  (void)quiet;
  sky::parseSettings(sky::fuzz::asText(data, size), "settings.json");
  return 0;
}
