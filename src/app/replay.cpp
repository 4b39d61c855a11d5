#include "app/replay.h"

#include <sstream>

namespace sky {
namespace {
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
  out << "skyblade-replay 1\nseed " << r.seed << "\nscene " << r.scene << "\n";
  out.precision(9);
  for (const auto& e : r.events)
    out << e.frame << ' ' << kindName(e.kind) << ' ' << e.screen.x << ' ' << e.screen.y << '\n';
  return out.str();
}

std::optional<Recording> parseRecording(const std::string& text, std::string& error) {
  std::istringstream in(text);
  std::string line;
  Recording r;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return std::nullopt;
  };
  if (!std::getline(in, line) || line != "skyblade-replay 1") {
    lineNo = 1;
    return fail("not a skyblade replay (expected \"skyblade-replay 1\")");
  }
  lineNo = 1;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty()) continue;
    std::istringstream ls(line);
    std::string first;
    ls >> first;
    if (first == "seed") {
      if (!(ls >> r.seed)) return fail("bad seed");
    } else if (first == "scene") {
      if (!(ls >> r.scene)) return fail("bad scene");
    } else {
      PointerEvent e;
      std::string kind;
      try {
        e.frame = std::stoull(first);
      } catch (...) {
        return fail("expected a frame number");
      }
      if (!(ls >> kind >> e.screen.x >> e.screen.y)) return fail("expected: frame kind x y");
      if (kind == "press")
        e.kind = PointerEvent::Kind::Press;
      else if (kind == "move")
        e.kind = PointerEvent::Kind::Move;
      else if (kind == "release")
        e.kind = PointerEvent::Kind::Release;
      else
        return fail("unknown event '" + kind + "'");
      if (e.screen.x < 0 || e.screen.x > 1 || e.screen.y < 0 || e.screen.y > 1)
        return fail("coordinates must be within 0..1");
      r.events.push_back(e);
    }
  }
  return r;
}

void InputRecorder::add(std::uint64_t frame, PointerEvent::Kind kind, Vec2 s, int w, int h) {
  out_.events.push_back({frame, kind, {s.x / static_cast<float>(w), s.y / static_cast<float>(h)}});
}

}  // namespace sky
