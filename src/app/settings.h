#pragma once
// Settings read at start-up from <data folder>/settings.json, overridden by the environment
// and then by command-line options.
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

/// Reads the file if there is one; a bad file is reported (naming the file and the field) and
/// its values are ignored.
Settings loadSettings(const std::filesystem::path& dataDir);
/// The settings in `text` (the contents of `file`) over `defaults`; a bad text is reported and
/// gives the defaults.
Settings parseSettings(const std::string& text, const std::string& file,
                       const Settings& defaults = {});

class Engine;
/// What of the settings the running engine follows (the shake, for now).
void applySettings(Engine& engine, const Settings& settings);

}  // namespace sky
