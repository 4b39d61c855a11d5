#include "menu/language_choice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/data/prefs.h"
#include "platform/text/translations.h"
#include "profile/pref_keys.h"

namespace sky {

// The label the entry shows; each language's catalogue gives its own name for it.
[[maybe_unused]] constexpr const char* kOwnName = N_("English");

void LanguageChoice::Next() {
  const std::vector<std::string> all = languages();
  auto at = std::find(all.begin(), all.end(), language());
  const std::size_t next =
      at == all.end() ? 0 : (static_cast<std::size_t>(at - all.begin()) + 1) % all.size();
  setLanguage(all[next]);
  prefs().setString(pref_keys::kLanguage, language());
}

void LanguageChoice::describe(Schema<LanguageChoice>& s) {
  s.op("Next", &LanguageChoice::Next);
}

void applyStoredLanguage() {
  const std::string stored = prefs().getString(pref_keys::kLanguage, "");
  if (stored.empty() || !setLanguage(stored)) setLanguage(languageFromEnvironment());
}

}  // namespace sky
