#pragma once
// Recording and replaying a session's pointer input.
//
// File format (text, one item per line):
//   skyblade-replay 3                      the format's version
//   seed <n>
//   scene <name>
//   ads <mode>                             the stand-in video service's mode (version 2)
//   frames <n>                             how long the session ran (version 2)
//   claim score|coins <n>                  the final score, the coins won (version 2)
//   claim outcome won|lost|undecided       how the first stage played ended (version 2)
//   hints on [<id> ...] | hints off        whether the newcomer's hints showed, and those already
//                                          shown at the start (version 3; before: off)
//   weapon <n>                             the weapon thrown, when not the first (version 3)
//   <frame> press|move|release <x> <y>     x, y in 0..1 of the game area, origin bottom left
// A replay of a recording with the same seed, scene and data folder reproduces the run exactly.
// Version 1 files (no ads, frames or claims) and version 2 files (no hints: played with hints
// off; no weapon) still read; any other version is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/headless.h"

namespace sky {

/// The format version this build writes; it reads 1 and 2 as well.
inline constexpr int kReplayFormatVersion = 3;

/// What a recorded session ended with, as the recording claims it.
struct ReplayClaims {
  long long score = 0;
  long long coins = 0;  ///< coins won in the session
  std::string outcome;  ///< "won", "lost" or "undecided"
  bool operator==(const ReplayClaims&) const = default;
};

/// The newcomer's hints of a recorded session: they hold waves, so they change play.
struct ReplayHints {
  bool on = false;
  std::vector<std::string> shown;  ///< the hints already shown when the session started
  bool operator==(const ReplayHints&) const = default;
};

struct Recording {
  int version = kReplayFormatVersion;
  std::uint64_t seed = 0;
  std::string scene;
  std::optional<std::string> ads;       ///< the ads mode of the session
  std::optional<std::uint64_t> frames;  ///< the frames the session ran
  std::optional<ReplayClaims> claims;
  ReplayHints hints;                 ///< off in files before version 3
  std::optional<int> weapon;         ///< the weapon selected in the session (from version 3)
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
