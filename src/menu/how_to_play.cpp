#include "menu/how_to_play.h"

#include "profile/hints.h"

namespace sky {

void HowToPlay::start() {
  if (GameObject* line = confirmation.get()) line->setActive(false);
}

void HowToPlay::Show() {
  forgetHints();
  if (GameObject* line = confirmation.get()) line->setActive(true);
}

void HowToPlay::describe(Schema<HowToPlay>& s) {
  s.field("confirmation", &HowToPlay::confirmation).op("Show", &HowToPlay::Show);
}

}  // namespace sky
