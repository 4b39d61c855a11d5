#include "app/settings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/data_dir.h"
#include "platform/data/durable_file.h"
#include "platform/data/user_file.h"
#include "platform/services/motion_preference.h"

namespace sky {
namespace fs = std::filesystem;
namespace {

Settings& inForce() {
  static Settings s;
  return s;
}

/// The whole settings file; nullopt with `problem` (naming the file) when it cannot be read.
std::optional<std::string> readSettingsText(const fs::path& file, std::string& problem) {
  return readUserFile(file, kMaxSettingsBytes, problem);
}

#ifndef __EMSCRIPTEN__
fs::path configDir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "skyblade";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config" / "skyblade";
  return {};
}
#endif

}  // namespace

Settings parseSettings(const std::string& text, const std::string& file, const Settings& defaults) {
  Settings s = defaults;
  try {
    auto j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::runtime_error("expected one JSON object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "reduceMotion") {
        if (!it.value().is_boolean())
          throw std::runtime_error("field 'reduceMotion': expected true or false");
        s.reduceMotion = it.value().get<bool>();
        continue;
      }
      if (!it.value().is_string())
        throw std::runtime_error("field '" + it.key() + "': expected text");
      if (it.key() == "adsGameId")
        s.adsGameId = it.value().get<std::string>();
      else if (it.key() == "adsMode")
        s.adsMode = it.value().get<std::string>();
      else if (it.key() == "font")
        s.font = it.value().get<std::string>();
      else
        throw std::runtime_error("field '" + it.key() + "': unknown setting");
    }
  } catch (const std::exception& e) {
    logError(file + ": settings ignored: " + e.what());
    s = defaults;
  }
  return s;
}

fs::path settingsPath(const fs::path& dataDir) {
#ifdef __EMSCRIPTEN__
  return dataDir / "settings.json";
#else
  (void)dataDir;
  const fs::path dir = configDir();
  return dir.empty() ? fs::path() : dir / "settings.json";
#endif
}

Settings loadSettings(const fs::path& dataDir) {
  Settings s;
  s.reduceMotion = prefersReducedMotion();  // the system's choice until the file says otherwise
  fs::path file = settingsPath(dataDir);
  std::error_code ec;
  if (const fs::path old = dataDir / "settings.json";
      old != file && (file.empty() || !fs::exists(file, ec)) && fs::exists(old, ec)) {
    logInfo("settings read from their old place " + old.string() +
            (file.empty() ? "" : "; they belong in " + file.string()));
    file = old;
  }
  if (!file.empty()) {
    std::string problem;
    UserFileTrouble trouble = UserFileTrouble::None;
    if (auto text = readUserFile(file, kMaxSettingsBytes, problem, &trouble)) {
      s = parseSettings(*text, file.string(), s);
      s.file = file.string();
    } else if (trouble != UserFileTrouble::Missing) {
      logError(problem + "; settings ignored");
      s.file = file.string();
    }
  }
  if (const char* id = std::getenv("SKYBLADE_ADS_GAME_ID"); id && *id) s.adsGameId = id;
  if (const char* m = std::getenv("SKYBLADE_ADS_MODE"); m && *m) s.adsMode = m;
  return s;
}

void applySettings(Engine& engine, const Settings& settings) {
  // The setting turns motion off while the engine flag turns it on, hence the negation.
  engine.camera().shake.enabled = !settings.reduceMotion;
}

const Settings& settingsInForce() {
  return inForce();
}

void useSettings(const Settings& settings) {
  inForce() = settings;
}

void setReduceMotion(Engine& engine, bool on) {
  Settings& s = inForce();
  s.reduceMotion = on;
  applySettings(engine, s);
  const fs::path file = settingsPath(persistentDataPath());
  if (file.empty()) {
    logError("reduce motion not stored: there is no home folder for the settings file");
    return;
  }
  // The fields written by hand stay as they are; a file that does not parse is left alone
  // rather than replaced by one holding a single field.
  nlohmann::json j = nlohmann::json::object();
  if (!s.file.empty()) {
    std::string problem;
    auto text = readSettingsText(s.file, problem);
    auto parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!parsed.is_object()) {
      logError(s.file +
               ": reduce motion not stored: " + (text ? "the file is not a JSON object" : problem));
      return;
    }
    j = std::move(parsed);
  }
  j["reduceMotion"] = on;
  const std::string text = j.dump(2) + "\n";
  std::string error;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  const fs::path part = file.string() + ".part";
  if (!writeSynced(part, {text.begin(), text.end()}, error) || !renameOver(part, file, error)) {
    logError(file.string() + ": reduce motion not stored: " + error);
    fs::remove(part, ec);
    return;
  }
  syncFolder(file.parent_path());
  s.file = file.string();
  dataWritten();
}

}  // namespace sky
