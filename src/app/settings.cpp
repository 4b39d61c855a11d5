#include "app/settings.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/user_file.h"

namespace sky {

Settings parseSettings(const std::string& text, const std::string& file) {
  Settings s;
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
    s = Settings{};
  }
  return s;
}

Settings loadSettings(const std::filesystem::path& dataDir) {
  Settings s;
  auto file = dataDir / "settings.json";
  std::string problem;
  UserFileTrouble trouble = UserFileTrouble::None;
  if (auto text = readUserFile(file, kMaxSettingsBytes, problem, &trouble))
    s = parseSettings(*text, file.string());
  else if (trouble != UserFileTrouble::Missing)
    logError(problem + "; settings ignored");
  if (const char* id = std::getenv("SKYBLADE_ADS_GAME_ID"); id && *id) s.adsGameId = id;
  if (const char* m = std::getenv("SKYBLADE_ADS_MODE"); m && *m) s.adsMode = m;
  return s;
}

void applySettings(Engine& engine, const Settings& settings) {
  engine.camera().shake.enabled = !settings.reduceMotion;
}

}  // namespace sky
