#pragma once
// Level states built for a test's case.
#include <memory>
#include <type_traits>

#include "level/level_state.h"

namespace sky {

/// A fresh level state for the session, from `fields`.
inline LevelState& useLevel(LevelFields fields = {}) {
  setLevelState(std::make_shared<LevelState>(fields));
  return levelState();
}

/// The case's value of one field, the others kept (no event is posted).
template <class T>
void setLevelField(T LevelFields::*field, std::type_identity_t<T> value) {
  LevelFields f = levelState().fields();
  f.*field = value;
  levelState().restore(f);
}

}  // namespace sky
