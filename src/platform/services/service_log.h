#pragma once
// The record the outside-service stand-ins keep: one JSON object per line, appended to
// "services.log.jsonl" in the data folder, so a run can be inspected afterwards.
//
// The file stays open between events. Each line goes out in one write, so a kill leaves whole
// lines only; a torn last line (a full disk, a power cut) is cut off when the file is next
// opened. Past its size bound the file is renamed to "services.log.jsonl.1" (replacing the
// older one) and a new one is started, so the two never hold much more than twice the bound.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>

namespace sky {

/// Size bound of the log file in bytes (default 1 MiB).
inline constexpr std::uintmax_t kServiceLogDefaultLimit = 1u << 20;

/// The log file in the current data folder (looked up at each call).
std::filesystem::path serviceLogPath();
/// Appends `entry` as one line. A log that cannot be written is reported once, never fatal.
void recordServiceCall(const nlohmann::json& entry);

/// Changes the size bound (tests use a small one).
void setServiceLogLimit(std::uintmax_t bytes);
/// How often the log file was opened in this process (it should be once per folder).
int serviceLogOpenCount();

}  // namespace sky
