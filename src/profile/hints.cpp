#include "profile/hints.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/data/prefs.h"
#include "profile/pref_keys.h"

namespace sky {

namespace {

bool isHint(std::string_view id) {
  return std::find(kHintIds.begin(), kHintIds.end(), id) != kHintIds.end();
}

}  // namespace

std::vector<std::string> hintsShown() {
  std::vector<std::string> out;
  const std::string text = prefs().getString(pref_keys::kHintsShown, "");
  if (text.empty()) return out;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_array()) {
    logError("stored " + std::string(pref_keys::kHintsShown) + " is not a list of hints; ignored");
    return out;
  }
  // Kept in the hints' own order, each once, whatever the store holds.
  for (std::string_view id : kHintIds)
    if (std::any_of(j.begin(), j.end(), [&](const auto& e) { return e.is_string() && e == id; }))
      out.emplace_back(id);
  return out;
}

bool hintShown(std::string_view id) {
  const auto shown = hintsShown();
  return std::find(shown.begin(), shown.end(), id) != shown.end();
}

void markHintShown(std::string_view id) {
  if (!isHint(id)) {
    logError("no hint is named \"" + std::string(id) + "\"");
    return;
  }
  auto shown = hintsShown();
  if (std::find(shown.begin(), shown.end(), id) != shown.end()) return;
  shown.emplace_back(id);
  nlohmann::json j = nlohmann::json::array();
  for (std::string_view h : kHintIds)
    if (std::find(shown.begin(), shown.end(), h) != shown.end()) j.push_back(h);
  prefs().setString(pref_keys::kHintsShown, j.dump());
}

void forgetHints() {
  prefs().remove(pref_keys::kHintsShown);
}

}  // namespace sky
