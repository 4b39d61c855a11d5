#include "stage/hint_card.h"

namespace sky {

void HintCard::describe(Schema<HintCard>& s) {
  s.field("hint", &HintCard::hint)
      .field("showSeconds", &HintCard::showSeconds)
      .field("holdSeconds", &HintCard::holdSeconds)
      .field("pointAbove", &HintCard::pointAbove)
      .field("arrow", &HintCard::arrow);
}

}  // namespace sky
