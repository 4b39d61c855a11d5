#pragma once
// The one point of the frame where the level state's events reach their listeners: after the
// physics step's contacts and the UI's button presses, just before the frame steps.
#include "level/level_state.h"
#include "platform/core/engine.h"

namespace sky {

class LevelEventDelivery final : public EngineSystem {
 public:
  void beforeUpdate(Engine&) override { levelState().deliver(); }
};

}  // namespace sky
