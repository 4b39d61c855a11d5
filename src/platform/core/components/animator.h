#pragma once
// Plays keyframed animations authored in assets/anim/<controller>.json, driven by triggers and
// bool flags set by the game.
#include <map>
#include <memory>
#include <string>

#include "platform/core/components/handle.h"
#include "platform/data/schema.h"

namespace sky {

struct AnimController;  // parsed controller data (animation system)

class Animator final : public Component {
 public:
  std::string controller;  ///< name of the controller file
  float speed = 1;

  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const;

  /// How often a trigger was set; tests read it.
  int triggerCount(const std::string& name) const;
  /// Triggers set and not yet consumed by the animation system.
  const std::map<std::string, bool>& pendingTriggers() const { return pending_; }
  void consumeTrigger(const std::string& name) { pending_.erase(name); }
  const std::map<std::string, bool>& bools() const { return bools_; }

  // State of the animation system.
  std::shared_ptr<const AnimController> data;
  std::string currentState;
  double stateTime = 0;
  bool boolsChanged = false;

  static void describe(Schema<Animator>& s);

 private:
  std::map<std::string, bool> pending_;
  std::map<std::string, bool> bools_;
  std::map<std::string, int> counts_;
};

}  // namespace sky
