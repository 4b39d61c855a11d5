// The replay reader: any text gives a recording or an error naming the line, never a crash.
#include "app/replay.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto r = sky::parseRecording(sky::fuzz::asText(data, size), error, "fuzz.replay");
  if (!r && error.rfind("fuzz.replay:", 0) != 0) __builtin_trap();  // an error names the file
  if (r) {
    // What was read can be written and read back the same.
    std::string again;
    const auto back = sky::parseRecording(sky::formatRecording(*r), again);
    if (!back || back->events.size() != r->events.size()) __builtin_trap();
  }
  return 0;
}
