#pragma once
// The settings panel's language entry: a press moves to the next language of the catalogue and
// stores the choice. Its label's text stays "English" and is drawn as each language names itself.
// `applyStoredLanguage` picks the stored choice at boot, or the one the system asks for.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class LanguageChoice final : public Behaviour {
 public:
  void Next();
  static void describe(Schema<LanguageChoice>& s);
};

/// The stored language if the catalogue has it, else the system's (environment or browser).
void applyStoredLanguage();

}  // namespace sky
