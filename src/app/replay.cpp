#include "app/replay.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "profile/hints.h"

namespace sky {
namespace {
// These words are the ones parseRecording() compares against. The "?" after the switch is for a
// value outside the enum and would not read back.
const char* kindName(PointerEvent::Kind k) {
  switch (k) {
    case PointerEvent::Kind::Press:
      return "press";
    case PointerEvent::Kind::Move:
      return "move";
    case PointerEvent::Kind::Release:
      return "release";
  }
  return "?";
}
}  // namespace

std::string formatRecording(const Recording& r) {
  std::ostringstream out;
  out << "skyblade-replay " << kReplayFormatVersion << "\nseed " << r.seed << "\n";
  // A recording without a scene replays the scene of the command line; "scene" alone would not
  // read back.
  if (!r.scene.empty()) out << "scene " << r.scene << "\n";
  if (r.ads) out << "ads " << *r.ads << "\n";
  if (r.frames) out << "frames " << *r.frames << "\n";
  out << "hints " << (r.hints.on ? "on" : "off");
  for (const std::string& id : r.hints.shown) out << ' ' << id;
  out << "\n";
  if (r.weapon) out << "weapon " << *r.weapon << "\n";
  if (r.claims)
    out << "claim score " << r.claims->score << "\nclaim coins " << r.claims->coins
        << "\nclaim outcome " << r.claims->outcome << "\n";
  out.precision(9);
  for (const auto& e : r.events)
    out << e.frame << ' ' << kindName(e.kind) << ' ' << e.screen.x << ' ' << e.screen.y << '\n';
  return out.str();
}

namespace {

// Splits at spaces, tabs and '\r', so files with Windows line ends read the same. The results are
// views into the caller's line and die when it changes.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    // With trailing blanks j equals i, and no empty word is added.
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// The whole token as an unsigned number: "12abc", "-1" and "+3" are not numbers.
std::optional<std::uint64_t> wholeNumber(std::string_view token) {
  if (token.empty() || token[0] < '0' || token[0] > '9') return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  // A number too large for 64 bits sets ec; trailing text leaves end short of the token's end.
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return v;
}

std::optional<float> finiteNumber(std::string_view token) {
#ifdef __EMSCRIPTEN__
  // This libc++ has no floating-point from_chars: strtof, held to the same plain decimal form
  // (no sign but '-', no spaces, no hex; infinities and NaN fail the finite check).
  if (token.empty() || token.find_first_not_of("0123456789.-eE") != std::string_view::npos)
    return std::nullopt;
  // strtof needs a terminating zero, which a view into the line doesn't have.
  const std::string copy(token);
  char* end = nullptr;
  // strtof sets errno on a range error but doesn't clear it on success, so an old ERANGE would
  // look like a new one.
  errno = 0;
  const float v = std::strtof(copy.c_str(), &end);
  if (errno == ERANGE || end != copy.c_str() + copy.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
#else
  float v = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
  // from_chars accepts "inf" and "nan" as floats, hence the finite check.
  if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
#endif
  return v;
}

}  // namespace

std::optional<Recording> parseRecording(const std::string& text, std::string& error,
                                        const std::string& source) {
  std::istringstream in(text);
  std::string line;
  Recording r;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = (source.empty() ? "line " : source + ":") + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  lineNo = 1;
  const std::vector<std::string_view> head =
      std::getline(in, line) ? words(line) : std::vector<std::string_view>{};
  if (head.size() != 2 || head[0] != "skyblade-replay")
    return fail("not a skyblade replay (expected \"skyblade-replay " +
                std::to_string(kReplayFormatVersion) + "\")");
  const auto version = wholeNumber(head[1]);
  if (!version || *version < 1 || *version > kReplayFormatVersion)
    return fail("replay format version " + std::string(head[1]) +
                " is not one this build plays (it plays versions 1 to " +
                std::to_string(kReplayFormatVersion) + ")");
  r.version = static_cast<int>(*version);
  ReplayClaims claims;
  int claimed = 0;  // one bit per claim line
  while (std::getline(in, line)) {
    ++lineNo;
    const auto w = words(line);
    if (w.empty()) continue;
    const bool v2 = r.version >= 2;
    if (r.version >= 3 && w[0] == "hints") {
      if (w.size() < 2 || (w[1] != "on" && w[1] != "off") || (w[1] == "off" && w.size() > 2))
        return fail("bad hints (expected: hints on [<hint> ...] or hints off)");
      r.hints.on = w[1] == "on";
      r.hints.shown.clear();
      for (std::size_t i = 2; i < w.size(); ++i) {
        if (std::find(kHintIds.begin(), kHintIds.end(), w[i]) == kHintIds.end())
          return fail("bad hints: no hint is named '" + std::string(w[i]) + "'");
        r.hints.shown.emplace_back(w[i]);
      }
    } else if (v2 && w[0] == "ads") {
      if (w.size() != 2) return fail("bad ads (expected: ads <mode>)");
      r.ads = std::string(w[1]);
    } else if (v2 && w[0] == "frames") {
      const auto frames = w.size() == 2 ? wholeNumber(w[1]) : std::nullopt;
      if (!frames || *frames > 100'000'000) return fail("bad frames (expected: frames <n>)");
      r.frames = *frames;
    } else if (r.version >= 3 && w[0] == "weapon") {
      const auto weapon = w.size() == 2 ? wholeNumber(w[1]) : std::nullopt;
      if (!weapon || *weapon > 1000) return fail("bad weapon (expected: weapon <n>)");
      r.weapon = static_cast<int>(*weapon);
    } else if (v2 && w[0] == "claim") {
      if (w.size() != 3) return fail("bad claim (expected: claim score|coins|outcome <value>)");
      if (w[1] == "outcome") {
        if (w[2] != "won" && w[2] != "lost" && w[2] != "undecided")
          return fail("bad claim: outcome is won, lost or undecided");
        claims.outcome = std::string(w[2]);
        claimed |= 1;
      } else if (w[1] == "score" || w[1] == "coins") {
        // A score may be below zero only in an edited file, which fails to verify anyway.
        const bool negative = w[2].size() > 1 && w[2][0] == '-';
        const auto n = wholeNumber(negative ? w[2].substr(1) : w[2]);
        if (!n || *n > 1'000'000'000'000ull) return fail("bad claim: expected a whole number");
        const long long v = negative ? -static_cast<long long>(*n) : static_cast<long long>(*n);
        (w[1] == "score" ? claims.score : claims.coins) = v;
        claimed |= w[1] == "score" ? 2 : 4;
      } else {
        return fail("unknown claim '" + std::string(w[1]) + "'");
      }
    } else if (w[0] == "seed") {
      const auto seed = w.size() == 2 ? wholeNumber(w[1]) : std::nullopt;
      if (!seed) return fail("bad seed (expected: seed <whole number>)");
      r.seed = *seed;
    } else if (w[0] == "scene") {
      if (w.size() != 2) return fail("bad scene (expected: scene <name>)");
      r.scene = std::string(w[1]);
    } else {
      PointerEvent e;
      const auto frame = wholeNumber(w[0]);
      if (!frame) return fail("expected a frame number, found '" + std::string(w[0]) + "'");
      e.frame = *frame;
      if (w.size() < 4) return fail("expected: frame kind x y");
      if (w.size() > 4) return fail("unexpected '" + std::string(w[4]) + "' after the event");
      const std::string_view kind = w[1];
      if (kind == "press")
        e.kind = PointerEvent::Kind::Press;
      else if (kind == "move")
        e.kind = PointerEvent::Kind::Move;
      else if (kind == "release")
        e.kind = PointerEvent::Kind::Release;
      else
        return fail("unknown event '" + std::string(kind) + "'");
      const auto x = finiteNumber(w[2]);
      const auto y = finiteNumber(w[3]);
      if (!x || !y) return fail("expected: frame kind x y, with numbers for x and y");
      e.screen = {*x, *y};
      if (e.screen.x < 0 || e.screen.x > 1 || e.screen.y < 0 || e.screen.y > 1)
        return fail("coordinates must be within 0..1");
      r.events.push_back(e);
    }
  }
  if (claimed != 0 && claimed != 7) return fail("the claims need all of score, coins and outcome");
  if (claimed) r.claims = claims;
  return r;
}

void InputRecorder::add(std::uint64_t frame, PointerEvent::Kind kind, Vec2 s, int w, int h) {
  // Pixels become fractions of the area, so a recording fits any window size: x = 270 in a width
  // of 540 is stored as 0.5. w and h must not be zero.
  out_.events.push_back({frame, kind, {s.x / static_cast<float>(w), s.y / static_cast<float>(h)}});
}

}  // namespace sky
