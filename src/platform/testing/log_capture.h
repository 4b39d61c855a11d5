/*
 * Installs itself as the log sink for its lifetime and stores what arrives, without passing it on
 * to the previous sink. Nested captures must end in reverse order, or the wrong sink is restored.
 */
#pragma once
// Collects the platform log lines of one test.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace sky::testing {

class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture() {
    previous_ = setLogSink([this](LogLevel level, const std::string& text) {
      lines_.push_back({level, text});
    });
  }
  ~LogCapture() { setLogSink(std::move(previous_)); }
  // The installed sink holds this object's address, and a copy's destructor would restore the sink
  // a second time.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  /// Lines of the given level that contain every one of `parts`.
  int count(LogLevel level, std::initializer_list<std::string_view> parts) const {
    int n = 0;
    for (const auto& line : lines_) {
      bool all = line.level == level;
      // With no parts, every line of the level counts.
      for (auto part : parts) all = all && line.text.find(part) != std::string::npos;
      n += all ? 1 : 0;
    }
    return n;
  }
  std::string dump() const {
    std::string out;
    for (const auto& line : lines_) out += line.text + "\n";
    return out;
  }

 private:
  std::vector<Line> lines_;
  LogSink previous_;
};

}  // namespace sky::testing
