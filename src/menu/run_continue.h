#pragma once
// The menu's CONTINUE button: shown beside PLAY while a run is stored, it opens the stage that
// run had reached, from that stage's beginning.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/components/ui.h"
#include "platform/data/schema.h"

namespace sky {

class MainScript;

class RunContinue final : public Behaviour {
 public:
  Ref<MainScript> menu;   ///< authored: the menu that leaves for the stage
  Ref<UIText> label;      ///< authored: "CONTINUE Stage N"
  Ref<UIText> scoreText;  ///< authored, optional: the run's score at that stage's start

  void start() override;
  void update() override;
  /// Bound to the button: continues the stored run.
  void Continue();

  static void describe(Schema<RunContinue>& s);
};

}  // namespace sky
