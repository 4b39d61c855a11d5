#pragma once
// Runs the animators: state machines of keyframed clips (format in anim_controller.h), driven by
// the triggers and flags the game sets on them.
#include <map>
#include <memory>
#include <string>

#include "platform/anim/anim_controller.h"
#include "platform/core/component_list.h"
#include "platform/core/components/animator.h"
#include "platform/core/engine.h"

namespace sky {

class AnimationSystem : public EngineSystem {
 public:
  /// For each enabled animator on an active object: enter its default state on first use (and
  /// again after it was inactive), advance the state time by dt × speed, follow the "next" of an
  /// ended clip, take at most one transition, then write the state's tracks.
  void afterUpdate(Engine& engine, double dt) override;
  void onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) override;
  void onObjectsDestroyed(Engine&, const std::vector<GameObject*>& objs) override;

  /// The controller of that name, read on first use and cached. A controller that cannot be
  /// read is logged once and gives null; its animators stay still.
  std::shared_ptr<const AnimController> controller(const std::string& name);
  /// Reads every controller of the asset folder not read yet (done by the first frame when
  /// preloadAll is set).
  void preloadControllers();
  /// Read every controller with the first scene, so that none is read during play. A run
  /// without frames to keep smooth (headless) reads each at first use instead.
  bool preloadAll = true;
  /// Uses `c` for animators naming `name` instead of reading a file.
  void setController(const std::string& name, AnimController c);

 private:
  struct Live {
    bool wasLive = false;
  };
  ComponentList<Animator, Live> animators_;
  std::map<std::string, std::shared_ptr<const AnimController>> cache_;
  bool scanned_ = false;
};

/// Writes the tracks of `state` at time t (seconds into the clip) onto the animator's objects.
void applyAnimState(GameObject& root, const AnimState& state, float t);

}  // namespace sky
