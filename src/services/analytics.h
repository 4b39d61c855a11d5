#pragma once
// The game's side of the social-network SDK: initialise it, report app activation and
// one level-achieved event per stage start.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class Analytics final : public Behaviour {
 public:
  void load() override;
  void onPause(bool paused) override;
  /// Reports an achieved level, such as "Stage:3".
  static void LogAchievedLevelEvent(const std::string& level);
  static void describe(Schema<Analytics>&) {}

 private:
  static void InitCallback();
};

}  // namespace sky
