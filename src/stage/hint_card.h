#pragma once
// One of the newcomer's hints as the stage shows it: a UI element (its text, icon and arrow are
// its children) and how it is shown, all authored in the stage's hints layer.
#include <string>

#include "platform/core/component.h"
#include "platform/data/schema.h"

namespace sky {

class HintCard final : public Component {
 public:
  std::string hint;  ///< the hint's id: tap, pigeon, bigBat, bounce or rage
  /// Seconds the card stays up; 0: until the player's next throw.
  float showSeconds = 3;
  /// Seconds the wave it is about waits before it flies, so the card is read first.
  float holdSeconds = 0;
  /// Canvas units from the target the card points at up to the card's centre (0: the card
  /// stays where it is authored).
  float pointAbove = 0;
  /// The card's arrow down at its target, slid along the card's bottom when the card is kept on
  /// the screen away from straight above it (may be missing).
  ObjectRef arrow;
  static void describe(Schema<HintCard>& s);
};

}  // namespace sky
