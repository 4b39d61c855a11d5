// Animation controller files: any text gives a controller or a load error, never a crash.
#include "fuzz_support.h"
#include "platform/anim/anim_controller.h"
#include "platform/data/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = (sky::fuzz::scratchAssets(), true);  // sprites are looked up by name
  (void)ready;
  try {
    sky::parseAnimController("fuzz.json", sky::fuzz::asText(data, size));
  } catch (const sky::LoadError&) {
  }
  return 0;
}
