#pragma once
// Ties audio sources to the life of their objects: a source with playOnAwake plays when its
// object becomes active, a source switched off stops, and a destroyed source's channel is
// given back to the backend. Works without a backend too (plays are still counted).
#include "platform/core/component_list.h"
#include "platform/core/components/audio.h"
#include "platform/core/engine.h"

namespace sky {

class AudioSystem : public EngineSystem {
 public:
  void beforeUpdate(Engine& engine) override;
  /// Again after the frame steps, so a source instantiated by one plays in the same frame.
  void afterUpdate(Engine& engine, double) override { wake(engine); }
  /// The application went to the background (or came back): sound follows, and the player's own
  /// sound setting (the global audio pause) still holds on return.
  void onPause(Engine& engine, bool) override { follow(engine); }
  /// A full-screen video silences the game until it closes.
  void onSuspend(Engine& engine, bool) override { follow(engine); }
  void onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) override;
  /// Every clip the scene may play is started now (see assetsInUse), on the worker pool; in its
  /// first frame, after its start steps (which may load templates, such as a weapon), the rest
  /// are started and all of them waited for.
  void sceneLoaded(Engine& engine) override;
  void onObjectsDestroyed(Engine&, const std::vector<GameObject*>& objs) override;

 private:
  struct Live {
    bool wasLive = false;
  };
  void wake(Engine& engine);
  static void follow(const Engine& engine) {
    if (auto* b = audioBackend())
      b->setPaused(engine.paused() || engine.suspended() || audioPaused());
  }
  ComponentList<AudioSource, Live> sources_;
  bool scanned_ = false;
  std::uint64_t preparedAfterStart_ = 0;  ///< the scene load whose start steps were looked at
};

}  // namespace sky
