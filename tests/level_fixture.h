#pragma once
// The session's state built for a test's case: its level state and its profile.
#include <memory>
#include <type_traits>

#include "level/level_state.h"
#include "profile/shared_variables.h"

namespace sky {

/// A fresh profile for the session, as a new process starts with.
inline SharedVariables& useProfile() {
  setSharedVariables(std::make_shared<SharedVariables>());
  return sharedVariables();
}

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
