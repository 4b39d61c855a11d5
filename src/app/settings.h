#pragma once
// Settings read at start-up from <data folder>/settings.json, overridden by the environment
// and then by command-line options.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sky {

struct Settings {
  std::string adsGameId = "0000000";
  std::string adsMode = "always-ready";
  std::optional<std::string> font;
  /// No camera shake (for players who get unwell from moving pictures).
  bool reduceMotion = false;
};

/// Far more than any settings file needs; a bigger one is refused unread.
constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024;

/// Reads the file if there is one (a regular file of at most kMaxSettingsBytes); a bad file is
/// reported (naming the file and the field) and its values are ignored.
Settings loadSettings(const std::filesystem::path& dataDir);
/// The settings in `text` (the contents of `file`); a bad text is reported and gives defaults.
Settings parseSettings(const std::string& text, const std::string& file);

class Engine;
/// What of the settings the running engine follows (the shake, for now).
void applySettings(Engine& engine, const Settings& settings);

}  // namespace sky
