#pragma once
// Settings read at start-up from the settings file, overridden by the environment and then by
// command-line options. The file lives where desktops keep settings:
// $XDG_CONFIG_HOME/skyblade/settings.json, else ~/.config/skyblade/settings.json; the old place,
// <data folder>/settings.json, is still read when the new one does not exist.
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
  /// The file the values were read from; empty when there was none.
  std::string file;
};

/// Far more than any settings file needs; a bigger one is refused unread.
constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024;

/// Where the settings file belongs (the browser keeps it in the data folder, the only one that
/// lasts there); empty when there is no home folder to put it in.
std::filesystem::path settingsPath(const std::filesystem::path& dataDir);
/// Reads the file if there is one (a regular file of at most kMaxSettingsBytes); a bad file is
/// reported (naming the file and the field) and its values are ignored.
Settings loadSettings(const std::filesystem::path& dataDir);
/// The settings in `text` (the contents of `file`) over `defaults`; a bad text is reported and
/// gives the defaults.
Settings parseSettings(const std::string& text, const std::string& file,
                       const Settings& defaults = {});

class Engine;
/// What of the settings the running engine follows (the shake, for now).
void applySettings(Engine& engine, const Settings& settings);

/// The settings this run follows (command-line options applied): those given last to
/// useSettings, with the changes made in the game since.
const Settings& settingsInForce();
void useSettings(const Settings& settings);
/// Reduce motion on or off, for the running engine and in the settings file (its other fields
/// kept). A file that cannot be read back or written is logged; the change holds for this run.
void setReduceMotion(Engine& engine, bool on);

}  // namespace sky
