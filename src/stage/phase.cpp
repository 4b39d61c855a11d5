#include "stage/phase.h"

#include "level/level_state.h"

namespace sky {

namespace {
// The between-phases panel has eight indicators.
constexpr int kIndicators = 8;
constexpr int kMostKnifesToAdd = 7;
}  // namespace

void Phase::describe(Schema<Phase>& s) {
  s.field("knifesToAdd", &Phase::knifesToAdd);
}

void Phase::start() {
  if (knifesToAdd > kMostKnifesToAdd) knifesToAdd = kMostKnifesToAdd;
}

void Phase::ActivateKnifesIcons(GameObject& betweenPhases) {
  levelState().killsCleared();
  for (int i = 0; i < kIndicators; ++i) {
    GameObject* indicator = betweenPhases.child(static_cast<std::size_t>(i));
    if (!indicator) continue;
    indicator->setActive(true);
    if (i >= knifesToAdd) indicator->setActive(false);
  }
}

}  // namespace sky
