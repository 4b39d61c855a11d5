#pragma once
// The engine: owns the live objects, runs the frame, schedules sequences, loads scenes.
//
// One frame, in order:
//   1. input latched; pending start steps run
//   2. physics step, then its trigger contacts are delivered (systems)
//   3. UI events (systems), then the frame steps of all active, enabled, started behaviours
//   4. animation and effects (systems)
//   5. resumed sequences, delayed calls, delayed destructions
//   6. destruction of the objects marked in this frame
//   7. a requested scene replacement
//
// While suspended (a full-screen video covers the game, as a phone's video covers an app), a frame
// only latches input and runs the systems' suspendedStep: game time, physics, frame steps,
// sequences and delayed calls all stand still. A frame in which the game becomes suspended stops
// after its UI events.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/data/assets.h"

namespace sky {

class Collider2D;

/// A subsystem of the engine (physics, UI, animation, rendering ...). Platform code only.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  /// Before the start steps of a frame, when some are pending (the UI lays out here, so start
  /// steps see where UI elements stand).
  virtual void beforeStarts(Engine&) {}
  virtual void physicsStep(Engine&, double /*dt*/) {}
  virtual void beforeUpdate(Engine&) {}
  virtual void afterUpdate(Engine&, double /*dt*/) {}
  virtual void endFrame(Engine&) {}
  /// Objects about to be freed (the whole subtree is listed).
  virtual void onObjectsDestroyed(Engine&, const std::vector<GameObject*>&) {}
  /// Objects that just became live (created, instantiated or loaded with a scene).
  virtual void onObjectsAdded(Engine&, const std::vector<GameObject*>&) {}
  virtual void onPause(Engine&, bool /*paused*/) {}
  /// A frame while the game is suspended; the systems that serve what covers it run here.
  virtual void suspendedStep(Engine&, double /*dt*/) {}
  /// The game became suspended (true) or resumed (false).
  virtual void onSuspend(Engine&, bool /*suspended*/) {}
  /// A scene was built and its load steps ran; its first frame comes next.
  virtual void sceneLoaded(Engine&) {}
};

struct AsyncLoad {
  std::string sceneName;
  bool done = false;
  bool failed = false;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of the process (the last one constructed and still alive).
  static Engine& current();
  static Engine* currentOrNull();

  // --- Time. Game time stops while paused.
  double time() const { return time_; }
  float deltaTime() const { return static_cast<float>(dt_); }
  std::uint64_t frameCount() const { return frame_; }

  /// Runs one frame of `dt` seconds.
  void step(double dt);

  // --- Objects.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  /// A copy of the template at a world position, with no rotation or the template's own.
  GameObject* instantiate(const TemplateRef& tpl, Vec3 position, bool templateRotation = false);
  /// Marks the object (and its children) for destruction at the end of this frame, or after
  /// `delay` seconds of game time.
  void destroy(GameObject& obj, double delay = 0);
  void dontDestroyOnLoad(GameObject& obj);
  GameObject* findWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const {
    for (auto& o : objects_) {
      if (o->destroying_) continue;
      if (auto* t = o->get<T>()) return t;
    }
    return nullptr;
  }
  const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }

  // --- Scenes and templates.
  /// Replaces the current scene at once (boot and tests). Throws LoadError on a bad file.
  void loadScene(const std::string& name);
  /// Loads a scene by name; it replaces the current one at the end of this frame.
  std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
  /// Whether the files scenes are built from are all here (the browser fetches some after the
  /// first frame); unset: always. A load asked for before they are waits at the end of its
  /// frame instead (loadWaiting) until the caller finishes it, before the next step.
  std::function<bool()> sceneFilesReady;
  bool loadWaiting() const { return waitingLoad_ != nullptr; }
  /// Does the waiting load if the files are here now; true if no load waits after it.
  bool finishWaitingLoad();
  const std::string& activeSceneName() const { return sceneName_; }
  /// Scenes loaded so far (a frame that changed it built a scene).
  std::uint64_t sceneLoadCount() const { return sceneLoads_; }
  /// The frame count when the current scene was loaded (its start steps run in the next frame).
  std::uint64_t sceneLoadFrame() const { return sceneLoadFrame_; }
  /// Sprites a later scene is likely to show (the next stage's background): a renderer draws
  /// them ahead while this scene plays. Replaces the earlier hint.
  void expectSprites(std::vector<std::string> names) {
    expectedSprites_ = std::move(names);
    ++expectedSpritesVersion_;
  }
  const std::vector<std::string>& expectedSprites() const { return expectedSprites_; }
  /// Changes with every expectSprites.
  std::uint64_t expectedSpritesVersion() const { return expectedSpritesVersion_; }
  /// Loads a template by name (cached). Throws LoadError on a bad file.
  TemplateRef loadTemplate(const std::string& name);
  /// The templates loaded so far, by name.
  const std::unordered_map<std::string, TemplateRef>& loadedTemplates() const { return templates_; }
  /// Builds a scene from JSON text instead of a file; tests use it for tiny fixtures.
  void loadSceneFromJson(const std::string& name, const std::string& jsonText);

  // --- Input, camera, screen.
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Camera& camera() { return camera_; }
  const Camera& camera() const { return camera_; }
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  void setScreenSize(int w, int h);

  // --- Pause: delivers the pause notification to every behaviour.
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // --- Suspension: the game stands still under a full-screen video (see the frame above).
  void setSuspended(bool suspended);
  bool suspended() const { return suspended_; }

  // --- Systems (platform code).
  void addSystem(std::unique_ptr<EngineSystem> s);
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  /// Delivers one trigger contact to the behaviours of both objects (physics calls it).
  void deliverTrigger(Collider2D& a, Collider2D& b);

  /// Called after a scene was built and its load steps ran (the executable hooks in here).
  std::function<void(const std::string&)> onSceneLoaded;

  // --- Used by Behaviour and GameObject.
  void startSequence(Behaviour& owner, std::string name, Sequence s);
  void stopSequence(Behaviour& owner, std::string_view name);
  void invoke(Behaviour& owner, std::string_view op, double delay);
  void queueStart(Behaviour& b);
  void componentAdded(Component& c);
  void objectActivated(GameObject& obj);
  /// Registers a freshly built object tree as live, then runs its load steps.
  void adopt(const std::shared_ptr<GameObject>& root, std::vector<std::shared_ptr<GameObject>>& all,
             bool runLoadSteps);
  std::size_t runningSequenceCount() const;

 private:
  struct SeqEntry;
  struct InvokeEntry;
  struct DelayedDestroy {
    std::weak_ptr<GameObject> obj;
    double at;
  };

  void runStarts();
  void runSuspendedFrame(double dt);
  void finishFrame();
  void runLoad(const std::shared_ptr<AsyncLoad>& load);
  void runUpdates();
  void resumeSequences();
  void runInvokes();
  void flushDestroyed();
  void replaceScene(const std::string& name, const std::string* jsonText);
  void markForDestroy(GameObject& obj);
  void runLoadSteps(GameObject& root);
  /// Ends the sequences and delayed calls of the objects being destroyed.
  void killSequencesOfDestroyed();

  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> pendingStart_;
  std::vector<std::unique_ptr<SeqEntry>> sequences_;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<GameObject*> toDestroy_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::string, TemplateRef> templates_;
  std::shared_ptr<AsyncLoad> pendingLoad_;
  std::shared_ptr<AsyncLoad> waitingLoad_;  ///< asked for before sceneFilesReady
  std::string sceneName_;
  Input input_;
  Camera camera_;
  int screenW_ = 1080, screenH_ = 1920;
  double time_ = 0, dt_ = 0;
  std::uint64_t frame_ = 0;
  std::uint64_t sceneLoads_ = 0, sceneLoadFrame_ = 0;
  std::vector<std::string> expectedSprites_;
  std::uint64_t expectedSpritesVersion_ = 0;
  bool paused_ = false;
  bool suspended_ = false;
  bool inSequencePhase_ = false;
  Engine* previous_ = nullptr;
};

// --- Shorthands for behaviours: they act on the current engine.
inline Engine& engine() {
  return Engine::current();
}
inline float deltaTime() {
  return Engine::current().deltaTime();
}
inline GameObject* findWithTag(std::string_view tag) {
  return Engine::current().findWithTag(tag);
}
inline void destroy(GameObject& obj, double delay = 0) {
  Engine::current().destroy(obj, delay);
}
inline GameObject* instantiate(const TemplateRef& tpl, Vec3 pos, bool templateRotation = false) {
  return Engine::current().instantiate(tpl, pos, templateRotation);
}

}  // namespace sky
