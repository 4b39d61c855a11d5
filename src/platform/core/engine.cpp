#include "platform/core/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/components/physics.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/data/scene_builder.h"

namespace sky {
namespace {
Engine* g_current = nullptr;
// Tolerance for due times. Summing steps drifts: ten steps of 0.1 give 0.9999999999999999, so
// something due at 1.0 would otherwise slip to the next frame.
constexpr double kTimeEpsilon = 1e-6;

void collectSubtree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (auto* c : root.children()) collectSubtree(*c, out);
}
}  // namespace

double sequenceClockNow() {
  return g_current ? g_current->time() : 0.0;
}

// One started coroutine and who owns it. Entries are held by pointer, so an entry keeps its
// address when a resumed coroutine starts another and the list grows.
struct Engine::SeqEntry {
  Sequence::Handle h;
  Behaviour* owner = nullptr;
  GameObject* obj = nullptr;
  std::string name;
  std::uint64_t lastFrame = 0;
  bool running = false;
  bool dead = false;
  // A coroutine must not be destroyed while it executes. If it is running, this only marks the
  // entry, and whoever resumed it calls kill() again once it has returned; the cleared handle
  // makes repeated calls harmless.
  void kill() {
    dead = true;
    if (!running && h) {
      h.destroy();
      h = {};
    }
  }
};

struct Engine::InvokeEntry {
  Behaviour* owner = nullptr;
  GameObject* obj = nullptr;
  // Points into the type's registered operations instead of holding a copy, so that registration
  // must outlive the entry.
  const std::function<void(Component&)>* fn = nullptr;
  double at = 0;
  std::uint64_t frame = 0;
  bool dead = false;
};

Engine::Engine() : previous_(g_current) {
  g_current = this;
}

Engine::~Engine() {
  // Systems first, while the input, camera and loads they may still reach are alive (a system
  // that observes the input lets go of it in its destructor).
  systems_.clear();
  for (auto& e : sequences_) e->kill();
  sequences_.clear();
  if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
  assert(g_current && "no engine");
  return *g_current;
}
Engine* Engine::currentOrNull() {
  return g_current;
}

void Engine::setScreenSize(int w, int h) {
  screenW_ = std::max(1, w);
  screenH_ = std::max(1, h);
}

// Every hook visits the systems in the order they were added here, so that order decides which
// system acts first within a phase.
void Engine::addSystem(std::unique_ptr<EngineSystem> s) {
  systems_.push_back(std::move(s));
}

// ---------------------------------------------------------------- frame

void Engine::step(double dt) {
  // Counted before anything else and also while suspended: sequences and delayed calls compare
  // their own frame number with it to avoid running twice in one frame.
  ++frame_;
  input_.beginFrame();
  if (suspended_) {
    runSuspendedFrame(dt);
    return;
  }
  dt_ = dt;
  time_ += dt;
  if (!pendingStart_.empty())
    for (auto& s : systems_) s->beforeStarts(*this);
  runStarts();
  for (auto& s : systems_) s->physicsStep(*this, dt);
  for (auto& s : systems_) s->beforeUpdate(*this);
  // A press that started a full-screen video: the rest of the game's frame waits for its end.
  if (!suspended_) {
    runUpdates();
    for (auto& s : systems_) s->afterUpdate(*this, dt);
    resumeSequences();
    runInvokes();
    // The weak reference yields nothing if the object was freed in the meantime. Both those
    // entries and the ones just handled, which are reset, are swept by the erase below. With
    // destroy(obj, 0.5) at time 2.0, the object is marked in the first frame that reaches 2.5 and
    // freed at the end of that same frame.
    for (auto& d : delayedDestroys_)
      if (auto o = d.obj.lock(); o && time_ + kTimeEpsilon >= d.at) {
        markForDestroy(*o);
        d.obj.reset();
      }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.obj.expired(); });
  }
  finishFrame();
}

void Engine::runSuspendedFrame(double dt) {
  // Game code reads a delta of 0, while the systems still get the real dt to drive what covers the
  // game.
  dt_ = 0;
  for (auto& s : systems_) s->suspendedStep(*this, dt);
  finishFrame();
}

void Engine::finishFrame() {
  flushDestroyed();
  if (pendingLoad_) {
    auto load = std::move(pendingLoad_);
    if (sceneFilesReady && !sceneFilesReady())
      waitingLoad_ = std::move(load);
    else
      runLoad(load);
  }
  for (auto& s : systems_) s->endFrame(*this);
}

void Engine::runLoad(const std::shared_ptr<AsyncLoad>& load) {
  try {
    replaceScene(load->sceneName, nullptr);
    load->done = true;
  } catch (const LoadError& e) {
    logError(std::string("scene '") + load->sceneName + "' not loaded: " + e.what());
    load->failed = true;
  }
}

bool Engine::finishWaitingLoad() {
  if (!waitingLoad_) return true;
  if (sceneFilesReady && !sceneFilesReady()) return false;
  const auto load = std::move(waitingLoad_);
  runLoad(load);
  return true;
}

void Engine::setSuspended(bool s) {
  if (s == suspended_) return;
  suspended_ = s;
  for (auto& sys : systems_) sys->onSuspend(*this, s);
}

void Engine::runStarts() {
  // Starts may create objects whose starts are queued behind; they run in this pass too.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (!b || b->started_) {
      pendingStart_[i] = nullptr;
      continue;
    }
    GameObject& o = b->gameObject();
    // Not ready yet: the entry stays queued and is tried again in later frames, until its
    // behaviour is enabled and its object active.
    if (o.destroying_ || !b->loaded_ || !b->enabled() || !o.activeInHierarchy()) continue;
    pendingStart_[i] = nullptr;
    b->started_ = true;
    b->queuedForStart_ = false;
    b->start();
  }
  std::erase(pendingStart_, nullptr);
}

void Engine::runUpdates() {
  // The count is taken up front, so behaviours added by an update wait for the next frame. The
  // second bound covers a list that shrinks because an update replaced the scene at once.
  std::size_t n = behaviours_.size();
  for (std::size_t i = 0; i < n && i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || !b->started_ || !b->enabled()) continue;
    GameObject& o = b->gameObject();
    if (o.destroying_ || !o.activeInHierarchy()) continue;
    b->update();
  }
}

// ---------------------------------------------------------------- sequences

void Engine::startSequence(Behaviour& owner, std::string name, Sequence s) {
  auto h = s.release();
  if (!h) return;
  auto entry = std::make_unique<SeqEntry>();
  SeqEntry* e = entry.get();
  e->h = h;
  e->owner = &owner;
  e->obj = &owner.gameObject();
  e->name = std::move(name);
  // The first stretch runs right here, up to the first suspension. Recording this frame keeps
  // resumeSequences() from advancing the sequence a second time before the next frame.
  e->lastFrame = frame_;
  sequences_.push_back(std::move(entry));
  e->running = true;
  e->h.resume();
  e->running = false;
  if (e->dead || e->h.done()) e->kill();
}

void Engine::stopSequence(Behaviour& owner, std::string_view name) {
  for (auto& e : sequences_)
    if (!e->dead && e->owner == &owner && e->name == name) e->kill();
}

void Engine::resumeSequences() {
  // While set, killSequencesOfDestroyed() leaves dead entries in the list; erasing them would free
  // the entry this loop is still using and shift the indices. The sweep at the end removes them.
  inSequencePhase_ = true;
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    SeqEntry* e = sequences_[i].get();
    if (e->dead || e->lastFrame == frame_) continue;
    if (time_ + kTimeEpsilon < e->h.promise().wakeTime) continue;
    e->lastFrame = frame_;
    e->running = true;
    e->h.resume();
    e->running = false;
    if (e->dead || e->h.done()) e->kill();
  }
  inSequencePhase_ = false;
  std::erase_if(sequences_, [](const std::unique_ptr<SeqEntry>& e) { return e->dead; });
}

std::size_t Engine::runningSequenceCount() const {
  // Dead entries can linger until the next sweep, so the list's size would be too high.
  return static_cast<std::size_t>(
      std::count_if(sequences_.begin(), sequences_.end(), [](const auto& e) { return !e->dead; }));
}

void Engine::invoke(Behaviour& owner, std::string_view op, double delay) {
  const TypeInfo* info = Registry::instance().find(owner);
  auto it = info ? info->ops.find(op) : decltype(info->ops.end()){};
  if (!info || it == info->ops.end()) {
    logError(owner.gameObject().name, std::string("unknown operation '") + std::string(op) + "'");
    return;
  }
  auto e = std::make_unique<InvokeEntry>();
  e->owner = &owner;
  e->obj = &owner.gameObject();
  e->fn = &it->second;
  e->at = time_ + delay;
  e->frame = frame_;
  invokes_.push_back(std::move(e));
}

void Engine::runInvokes() {
  for (std::size_t i = 0; i < invokes_.size(); ++i) {
    InvokeEntry* e = invokes_[i].get();
    if (e->dead || e->frame == frame_ || time_ + kTimeEpsilon < e->at) continue;
    // Marked before the call so it fires once. An operation that schedules itself again makes a
    // new entry, which waits for a later frame.
    e->dead = true;
    if (!e->obj->destroying_) (*e->fn)(*e->owner);
  }
  std::erase_if(invokes_, [](const std::unique_ptr<InvokeEntry>& e) { return e->dead; });
}

// ---------------------------------------------------------------- objects

GameObject& Engine::createObject(std::string name, GameObject* parent) {
  auto obj = std::make_shared<GameObject>(std::move(name));
  if (parent) obj->setParentKeepLocal(parent);
  std::vector<std::shared_ptr<GameObject>> all{obj};
  adopt(obj, all, true);
  return *obj;
}

void Engine::adopt(const std::shared_ptr<GameObject>& root,
                   std::vector<std::shared_ptr<GameObject>>& all, bool runLoad) {
  std::vector<GameObject*> added;
  added.reserve(all.size());
  for (auto& o : all) {
    o->engine_ = this;
    objects_.push_back(o);
    added.push_back(o.get());
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours_.push_back(b);
  }
  // The systems hear of the whole tree before any load step runs, so a load step finds its objects
  // already registered.
  for (auto& s : systems_) s->onObjectsAdded(*this, added);
  if (runLoad) runLoadSteps(*root);
}

void Engine::runLoadSteps(GameObject& root) {
  // An inactive tree is left alone; objectActivated() comes back here when it is switched on.
  if (!root.activeInHierarchy()) return;
  std::vector<GameObject*> subtree;
  collectSubtree(root, subtree);
  // Collected before any is run, because a load step may add components or children to the lists
  // being walked.
  std::vector<Behaviour*> toLoad;
  for (auto* o : subtree) {
    if (!o->activeInHierarchy()) continue;
    o->everActive_ = true;
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->loaded_) toLoad.push_back(b);
  }
  for (auto* b : toLoad) {
    b->loaded_ = true;
    if (!b->gameObject().destroying_) b->load();
    queueStart(*b);
  }
}

void Engine::objectActivated(GameObject& obj) {
  runLoadSteps(obj);
}

void Engine::queueStart(Behaviour& b) {
  // The flag stays set while a behaviour waits in the queue, so enabling it repeatedly does not
  // queue it twice.
  if (b.started_ || b.queuedForStart_) return;
  b.queuedForStart_ = true;
  pendingStart_.push_back(&b);
}

void Engine::componentAdded(Component& c) {
  std::vector<GameObject*> one{&c.gameObject()};
  // The systems are told about the object again, so onObjectsAdded can name one they already know.
  for (auto& s : systems_) s->onObjectsAdded(*this, one);
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  behaviours_.push_back(b);
  // On an inactive object the behaviour stays unloaded, and runLoadSteps() picks it up on
  // activation.
  if (c.gameObject().activeInHierarchy()) {
    b->loaded_ = true;
    b->load();
    queueStart(*b);
  }
}

void Behaviour::onEnabledChanged() {
  if (enabled() && !started_ && loaded_) {
    if (auto* e = gameObject().engine()) e->queueStart(*this);
  }
}

GameObject* Engine::instantiate(const TemplateRef& tpl, Vec3 position, bool templateRotation) {
  if (!tpl || !tpl->prototype) {
    logError("instantiate: no template");
    return nullptr;
  }
  std::vector<std::shared_ptr<GameObject>> all;
  auto root = SceneBuilder::cloneTree(*tpl->prototype, all);
  // Placed before adopt(), so load steps already see the final position and rotation.
  root->setPosition(position);
  if (!templateRotation) root->setLocalRotation(0);
  adopt(root, all, true);
  return root.get();
}

void Engine::destroy(GameObject& obj, double delay) {
  if (delay <= 0) {
    markForDestroy(obj);
    return;
  }
  delayedDestroys_.push_back({obj.weak_from_this(), time_ + delay});
}

void Engine::markForDestroy(GameObject& obj) {
  // A marked object is already queued, itself or through an ancestor, and must not be queued again
  // by a second destroy().
  if (obj.destroying_) return;
  std::vector<GameObject*> subtree;
  collectSubtree(obj, subtree);
  for (auto* o : subtree) o->destroying_ = true;
  toDestroy_.push_back(&obj);
}

void Engine::killSequencesOfDestroyed() {
  for (auto& e : sequences_)
    if (!e->dead && e->obj->destroying_) e->kill();
  for (auto& e : invokes_)
    if (e->obj->destroying_) e->dead = true;
  if (!inSequencePhase_)
    std::erase_if(sequences_, [](const std::unique_ptr<SeqEntry>& e) { return e->dead; });
  std::erase_if(invokes_, [](const std::unique_ptr<InvokeEntry>& e) { return e->dead; });
}

void Engine::flushDestroyed() {
  if (toDestroy_.empty()) return;
  std::vector<GameObject*> dead;
  for (auto* root : toDestroy_) collectSubtree(*root, dead);
  // The raw pointers in sequences, delayed calls, behaviours and pending starts go first, then the
  // systems are told while the objects still exist, and only the last line drops the engine's
  // references.
  killSequencesOfDestroyed();
  auto isDead = [](Behaviour* b) { return b && b->gameObject().destroying_; };
  std::erase_if(behaviours_, isDead);
  for (auto& p : pendingStart_)
    if (isDead(p)) p = nullptr;
  for (auto& s : systems_) s->onObjectsDestroyed(*this, dead);
  // Only a surviving parent needs its child list corrected; a parent that is dying too goes
  // together with its children.
  for (auto* root : toDestroy_)
    if (root->parent_ && !root->parent_->destroying_) root->detachFromParent();
  toDestroy_.clear();
  std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroying_; });
}

void Engine::dontDestroyOnLoad(GameObject& obj) {
  GameObject* root = &obj;
  while (root->parent_) root = root->parent_;
  // The mark sits on the root because replaceScene() checks only there, so the whole tree
  // survives, not just `obj`.
  root->persistent_ = true;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroying_ && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

// ---------------------------------------------------------------- scenes

void Engine::loadScene(const std::string& name) {
  replaceScene(name, nullptr);
}

void Engine::loadSceneFromJson(const std::string& name, const std::string& jsonText) {
  replaceScene(name, &jsonText);
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
  auto load = std::make_shared<AsyncLoad>();
  load->sceneName = name;
  pendingLoad_ = load;
  return load;
}

void Engine::replaceScene(const std::string& name, const std::string* jsonText) {
  for (auto& s : systems_) s->beforeSceneBuild(*this, name);
  // Build first: a bad file leaves the current scene as it is.
  SceneBuilder builder(*this);
  auto built = jsonText ? builder.buildFromText(name, *jsonText) : builder.buildScene(name);
  for (auto& o : objects_) {
    const GameObject* root = o.get();
    while (root->parent_) root = root->parent_;
    if (!root->persistent_ && !o->parent_) markForDestroy(*o);
  }
  flushDestroyed();
  pendingLoad_.reset();
  sceneName_ = name;
  ++sceneLoads_;
  sceneLoadFrame_ = frame_;
  for (auto& [root, all] : built) adopt(root, all, false);
  for (auto& [root, all] : built) runLoadSteps(*root);
  for (auto& s : systems_) s->sceneLoaded(*this);
  if (onSceneLoaded) onSceneLoaded(name);
}

TemplateRef Engine::loadTemplate(const std::string& name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  SceneBuilder builder(*this);
  TemplateRef t = builder.buildTemplate(name);
  templates_[name] = t;
  return t;
}

void Engine::setPaused(bool p) {
  if (p == paused_) return;
  paused_ = p;
  for (auto& s : systems_) s->onPause(*this, p);
  // A copy, because a handler may create or add behaviours and so change the list during the walk.
  std::vector<Behaviour*> all = behaviours_;
  for (auto* b : all)
    if (b && !b->gameObject().destroying_ && b->gameObject().activeInHierarchy()) b->onPause(p);
}

void Engine::deliverTrigger(Collider2D& a, Collider2D& b) {
  auto deliver = [](GameObject& o, Collider2D& other) {
    if (o.destroying_ || !o.activeInHierarchy()) return;
    std::vector<Behaviour*> targets;
    for (auto& c : o.components())
      if (auto* beh = dynamic_cast<Behaviour*>(c.get()); beh && beh->enabled())
        targets.push_back(beh);
    for (auto* t : targets) t->onTriggerEnter(other);
  };
  // Held for the whole delivery: a handler may replace the scene, which frees its objects.
  auto keepA = a.gameObject().shared_from_this();
  auto keepB = b.gameObject().shared_from_this();
  // `a` is told first. The activity check for `b` comes after that, so if a handler of `a`
  // destroys or deactivates the object of `b`, its behaviours are not called.
  deliver(*keepA, b);
  deliver(*keepB, a);
}

// ---------------------------------------------------------------- Behaviour

void Behaviour::startSequence(Sequence s) {
  startSequence(std::string{}, std::move(s));
}
void Behaviour::startSequence(std::string name, Sequence s) {
  if (auto* e = gameObject().engine()) e->startSequence(*this, std::move(name), std::move(s));
}
void Behaviour::stopSequence(std::string_view name) {
  if (auto* e = gameObject().engine()) e->stopSequence(*this, name);
}
void Behaviour::invoke(std::string_view op, float delaySeconds) {
  if (auto* e = gameObject().engine()) e->invoke(*this, op, delaySeconds);
}
bool Behaviour::isLive() const {
  auto* e = gameObject().engine();
  return e && !gameObject().destroying();
}

}  // namespace sky
