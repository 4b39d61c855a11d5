#pragma once
// One phase of a stage: an object holding one wave of targets (child 0) and the number of knives
// the stage gains when it reaches this phase.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class Phase final : public Behaviour {
 public:
  int knifesToAdd = 0;

  void start() override;
  /// Shows the first `knifesToAdd` knife indicators (children) of the between-phases panel.
  void ActivateKnifesIcons(GameObject& betweenPhases);

  static void describe(Schema<Phase>& s);
};

}  // namespace sky
