#pragma once
// The base class of the game's behaviours: the hooks the engine calls, and sequences.
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/sequence.h"

namespace sky {

class Collider2D;

class Behaviour : public Component {
 public:
  /// Load step: when the object is first active in a loaded scene (or created from a template),
  /// before any start step of that scene's objects.
  virtual void load() {}
  /// Start step: once, before the object's first frame step, or when first enabled.
  virtual void start() {}
  /// Frame step: every frame while the behaviour is enabled and its object active.
  virtual void update() {}
  /// Another collider started to overlap one of this object's colliders.
  virtual void onTriggerEnter(Collider2D& /*other*/) {}
  /// The application was paused (true) or resumed (false).
  virtual void onPause(bool /*paused*/) {}

  /// Starts a sequence; its first step runs now, inside this call.
  void startSequence(Sequence s);
  /// Starts a sequence under a name, so that stopSequence(name) can end it.
  void startSequence(std::string name, Sequence s);
  /// Ends every sequence of this behaviour started under `name`.
  void stopSequence(std::string_view name);
  /// Calls the operation `op` (declared with Schema::op) after `delaySeconds` of game time.
  void invoke(std::string_view op, float delaySeconds);

  /// True while the behaviour's object exists and is not being destroyed.
  bool isLive() const;
  bool started() const { return started_; }

 protected:
  void onEnabledChanged() override;

 private:
  friend class Engine;
  bool loaded_ = false;
  bool started_ = false;
  bool queuedForStart_ = false;
};

}  // namespace sky
