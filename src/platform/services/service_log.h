#pragma once
// The record the outside-service stand-ins keep: one JSON object per line, appended to
// "services.log.jsonl" in the data folder, so a run can be inspected afterwards.
#include <filesystem>
#include <nlohmann/json.hpp>

namespace sky {

/// The log file in the current data folder (looked up at each call).
std::filesystem::path serviceLogPath();
/// Appends `entry` as one line. A log that cannot be written is reported, never fatal.
void recordServiceCall(const nlohmann::json& entry);

}  // namespace sky
