#include "app/skill_profile.h"

#include <functional>
#include <map>

#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"

namespace sky {

std::optional<SkillProfile> parseSkillProfile(const Json& doc, std::string_view name,
                                              const std::string& file) {
  if (!doc.is_object() || !doc.contains("profiles") || !doc["profiles"].is_object())
    throw LoadError(file + ": profiles: expected an object of profiles by name");
  const Json& all = doc["profiles"];
  const auto found = all.find(std::string(name));
  if (found == all.end()) return std::nullopt;
  const std::string where = file + ": profiles." + std::string(name);
  if (!found->is_object()) throw LoadError(where + ": expected an object");

  SkillProfile p;
  p.name = std::string(name);
  p.perfect = false;
  auto number = [&](double& out, double least, double most) {
    return [&out, least, most](const Json& v, const std::string& at) {
      if (!v.is_number() || v.get<double>() < least || v.get<double>() > most)
        throw LoadError(at + ": expected a number from " + std::to_string(least) + " to " +
                        std::to_string(most));
      out = v.get<double>();
    };
  };
  double aim = 0, finger = 0, panicAim = 1, panicKnives = 0;
  const std::map<std::string, std::function<void(const Json&, const std::string&)>> fields = {
      {"aimError", number(aim, 0, 5)},
      {"timingError", number(p.timingError, 0, 2)},
      {"minTapInterval", number(p.minTapInterval, 0.01, 5)},
      {"reactionTime", number(p.reactionTime, 0, 5)},
      {"reactionSpread", number(p.reactionSpread, 0, 2)},
      {"reactionTail", number(p.reactionTail, 0, 5)},
      {"hesitationChance", number(p.hesitationChance, 0, 1)},
      {"hesitationMin", number(p.hesitationMin, 0, 10)},
      {"hesitationMax", number(p.hesitationMax, 0, 10)},
      {"leadBias", number(p.leadBias, -1, 1)},
      {"leadError", number(p.leadError, 0, 2)},
      {"fingerOffset", number(finger, 0, 5)},
      {"panicKnives", number(panicKnives, 0, 100)},
      {"panicReactionScale", number(p.panicReactionScale, 0.1, 10)},
      {"panicIntervalScale", number(p.panicIntervalScale, 0.1, 10)},
      {"panicAimScale", number(panicAim, 0.1, 10)},
      {"perfect",
       [&](const Json& v, const std::string& at) {
         if (!v.is_boolean()) throw LoadError(at + ": expected true or false");
         p.perfect = v.get<bool>();
       }},
      {"learnsRules",
       [&](const Json& v, const std::string& at) {
         if (!v.is_boolean()) throw LoadError(at + ": expected true or false");
         p.learnsRules = v.get<bool>();
       }},
      {"attentionLapses",
       [&](const Json& v, const std::string& at) {
         if (!v.is_boolean()) throw LoadError(at + ": expected true or false");
         p.attentionLapses = v.get<bool>();
       }},
  };
  for (const auto& [key, value] : found->items()) {
    const auto field = fields.find(key);
    // A misspelt figure would silently be zero: refused instead.
    if (field == fields.end()) throw LoadError(where + "." + key + ": no such figure");
    field->second(value, where + "." + key);
  }
  if (!found->contains("minTapInterval"))
    throw LoadError(where + ".minTapInterval: missing (the least time between two taps)");
  if (p.hesitationMax < p.hesitationMin)
    throw LoadError(where + ".hesitationMax: less than hesitationMin");
  p.aimError = static_cast<float>(aim);
  p.fingerOffset = static_cast<float>(finger);
  p.panicAimScale = static_cast<float>(panicAim);
  p.panicKnives = static_cast<int>(panicKnives);
  return p;
}

std::optional<SkillProfile> skillProfileNamed(std::string_view name) {
  const std::filesystem::path file = assetDir() / "catalogues" / "autoplay_profiles.json";
  return parseSkillProfile(SceneBuilder::readJsonFile(file), name, file.string());
}

}  // namespace sky
