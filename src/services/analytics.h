#pragma once
// The game's side of the social-network SDK: initialise it, report app activation and
// one level-achieved event per stage start.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

/// One per launch: the first one loaded stays across scene loads and initialises the SDK; a later
/// one (the menu visited again, or the copy in a stage's furniture) removes itself. So every
/// resume, in any scene, activates the app once.
class Analytics final : public Behaviour {
 public:
  void load() override;
  /// Whether this is the copy that stays across scene loads.
  bool isKept() const { return kept_; }
  void onPause(bool paused) override;
  /// Reports an achieved level, such as "Stage:3".
  static void LogAchievedLevelEvent(const std::string& level);
  static void describe(Schema<Analytics>&) {}

 private:
  static void InitCallback();
  bool kept_ = false;
};

}  // namespace sky
