/*
 * Sends each message through emit(), which gives the sink the bare text first and then prints it
 * to stderr with a level prefix, unless quiet is set.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <utility>

namespace sky {
namespace {
LogSink& sink() {
  // Built on first use, so code running during static initialisation can log too.
  static LogSink s;
  return s;
}
bool quiet = false;

void emit(LogLevel level, std::string_view message) {
  std::string line(message);
  if (sink()) sink()(level, line);
  if (quiet) return;
  const char* prefix = level == LogLevel::Error     ? "error: "
                       : level == LogLevel::Warning ? "warning: "
                                                    : "";
  std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}
}  // namespace

void logInfo(std::string_view message) {
  emit(LogLevel::Info, message);
}
void logWarning(std::string_view message) {
  emit(LogLevel::Warning, message);
}
void logError(std::string_view message) {
  emit(LogLevel::Error, message);
}
// Context ends up after the message: context "Bat" and message "no sprite" print "error: no sprite
// (Bat)".
void logError(std::string_view context, std::string_view message) {
  std::string line(message);
  line += " (";
  line += context;
  line += ")";
  emit(LogLevel::Error, line);
}
LogSink setLogSink(LogSink s) {
  return std::exchange(sink(), std::move(s));
}
void setLogQuiet(bool q) {
  quiet = q;
}

}  // namespace sky
