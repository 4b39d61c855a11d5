#pragma once
// Recording and replaying a session's pointer input.
//
// File format (text, one item per line):
//   skyblade-replay 1
//   seed <n>
//   scene <name>
//   <frame> press|move|release <x> <y>     x, y in 0..1 of the game area, origin bottom left
// A replay of a recording with the same seed, scene and data folder reproduces the run exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/headless.h"

namespace sky {

struct Recording {
  std::uint64_t seed = 0;
  std::string scene;
  std::vector<PointerEvent> events;  ///< screen holds normalised coordinates
};

std::string formatRecording(const Recording& r);
/// Parses a recording; on a bad line returns nullopt and names the line in `error`: as
/// "<source>:<line>: ..." when `source` (the file name) is given, else as "line <n>: ...".
/// Numbers are whole tokens (no sign on frames and seeds, nothing after them); coordinates are
/// finite; a line holds nothing more than its fields.
std::optional<Recording> parseRecording(const std::string& text, std::string& error,
                                        const std::string& source = {});

/// Collects the pointer events of a live session (normalised to the game area).
class InputRecorder {
 public:
  explicit InputRecorder(Recording& out) : out_(out) {}
  void add(std::uint64_t frame, PointerEvent::Kind kind, Vec2 screen, int w, int h);

 private:
  Recording& out_;
};

}  // namespace sky
