#pragma once
// The platform log: one line per call on stderr, and an optional sink that tests use to read it.
#include <functional>
#include <string>
#include <string_view>

namespace sky {

enum class LogLevel { Info, Warning, Error };

void logInfo(std::string_view message);
void logWarning(std::string_view message);
void logError(std::string_view message);
/// An error about a scene object: the object's name is put in front, as context.
void logError(std::string_view context, std::string_view message);

using LogSink = std::function<void(LogLevel, const std::string&)>;
/// Replaces the sink (nullptr restores stderr). Returns the previous sink.
LogSink setLogSink(LogSink sink);
/// Silences stderr output (the sink still receives lines); used by quiet headless runs.
void setLogQuiet(bool quiet);

}  // namespace sky
