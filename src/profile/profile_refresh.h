#pragma once
// The profile's place in a scene ("SharedVariables" in scene files): when the menu (or a stage
// opened directly) loads, the session's profile is refreshed from the stored preferences.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class ProfileRefresh final : public Behaviour {
 public:
  void load() override;
  static void describe(Schema<ProfileRefresh>&) {}
};

}  // namespace sky
