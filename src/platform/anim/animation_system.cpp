#include "platform/anim/animation_system.h"

#include <cmath>

#include "platform/core/components/render.h"
#include "platform/core/components/ui.h"
#include "platform/core/log.h"

namespace sky {
namespace {

// Frame times summed in floating point land a hair short of key times; without this a key at
// 0.1 s would show one frame late after six frames of 1/60 s.
constexpr double kTimeSlack = 1e-5;

template <class F>
void forEachColor(GameObject& o, F&& f) {
  if (auto* c = o.get<SpriteRenderer>()) f(c->color);
  if (auto* c = o.get<UIImage>()) f(c->color);
  if (auto* c = o.get<UIText>()) f(c->color);
  if (auto* c = o.get<TextMesh>()) f(c->color);
}

void applyTrack(GameObject& target, const AnimTrack& track, float t) {
  if (track.property == AnimProperty::Active) {
    target.setActive(stepKey(track, t + static_cast<float>(kTimeSlack)).v[0] > 0.5f);
    return;
  }
  if (track.property == AnimProperty::Sprite) {
    Sprite s{stepKey(track, t + static_cast<float>(kTimeSlack)).sprite};
    if (auto* r = target.get<SpriteRenderer>()) r->sprite = s;
    if (auto* i = target.get<UIImage>()) i->sprite = s;
    return;
  }
  std::array<float, 4> v = sampleTrack(track, t);
  switch (track.property) {
    case AnimProperty::Position: {
      Vec3 p = target.localPosition();
      target.setLocalPosition({v[0], v[1], p.z});
      break;
    }
    case AnimProperty::Scale: {
      Vec3 s = target.localScale();
      target.setLocalScale({v[0], track.components == 1 ? v[0] : v[1], s.z});
      break;
    }
    case AnimProperty::Rotation:
      target.setLocalRotation(v[0]);
      break;
    case AnimProperty::Color:
      forEachColor(target, [&](Color& c) { c = {v[0], v[1], v[2], v[3]}; });
      break;
    case AnimProperty::Alpha:
      forEachColor(target, [&](Color& c) { c.a = v[0]; });
      break;
    case AnimProperty::Offset:
      if (auto* r = target.get<UIRect>()) r->offset = {v[0], v[1]};
      break;
    case AnimProperty::Active:
    case AnimProperty::Sprite:
      break;
  }
}

/// Seconds into the clip for a state time; a time a hair short of the end counts as the end.
float clipTime(const AnimState& s, double stateTime) {
  auto length = static_cast<double>(s.length);
  if (length <= 0) return 0;
  if (!s.loop) return static_cast<float>(stateTime + kTimeSlack >= length ? length : stateTime);
  double t = std::fmod(stateTime, length);
  return static_cast<float>(length - t <= kTimeSlack ? 0.0 : t);
}

bool clipEnded(const AnimState& s, double stateTime) {
  return !s.loop && stateTime + kTimeSlack >= s.length;
}

void enter(Animator& a, const std::string& state) {
  a.currentState = state;
  a.stateTime = 0;
}

/// The first transition that may fire now, or null. Consumes the trigger it uses.
const AnimTransition* pickTransition(Animator& a) {
  for (const AnimTransition& t : a.data->transitions) {
    if (!t.from.empty() && t.from != a.currentState) continue;
    if (!t.trigger.empty()) {
      if (!a.pendingTriggers().count(t.trigger)) continue;
      a.consumeTrigger(t.trigger);
      return &t;
    }
    if (a.getBool(t.flag) == t.value && t.to != a.currentState) return &t;
  }
  return nullptr;
}

}  // namespace

void applyAnimState(GameObject& root, const AnimState& state, float t) {
  for (const AnimTrack& track : state.tracks) {
    GameObject* target = track.path.empty() ? &root : root.findChild(track.path);
    if (target) applyTrack(*target, track, t);
  }
}

std::shared_ptr<const AnimController> AnimationSystem::controller(const std::string& name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  std::shared_ptr<const AnimController> c;
  try {
    c = std::make_shared<const AnimController>(loadAnimController(name));
  } catch (const LoadError& e) {
    logError(std::string("animation controller '") + name + "' not loaded: " + e.what());
  }
  cache_[name] = c;
  return c;
}

void AnimationSystem::setController(const std::string& name, AnimController c) {
  c.name = name;
  cache_[name] = std::make_shared<const AnimController>(std::move(c));
}

void AnimationSystem::onObjectsAdded(Engine&, const std::vector<GameObject*>& objs) {
  animators_.add(objs);
}

void AnimationSystem::onObjectsDestroyed(Engine&, const std::vector<GameObject*>& objs) {
  animators_.remove(objs);
}

void AnimationSystem::preloadControllers() {
  std::error_code ec;
  const auto folder = animControllerPath("x").parent_path();
  for (const auto& f : std::filesystem::directory_iterator(folder, ec)) {
    if (f.path().extension() != ".json") continue;
    const std::string name = f.path().stem().string();
    if (!cache_.count(name)) controller(name);
  }
}

void AnimationSystem::afterUpdate(Engine& engine, double dt) {
  if (!scanned_) {
    // Every controller is read now, with the first scene, so that none is read during play
    // when an object made from a template first shows.
    if (preloadAll) preloadControllers();
    animators_.scan(engine);
    scanned_ = true;
  }
  animators_.forEach([&](auto& entry) {
    Animator& a = *entry.component;
    GameObject& obj = a.gameObject();
    bool live = a.enabled() && !obj.destroying() && obj.activeInHierarchy();
    bool wasLive = entry.data.wasLive;
    entry.data.wasLive = live;
    if (!live || a.controller.empty()) return;

    bool entered = false;
    if (a.data && a.data->name != a.controller) a.data = nullptr;  // the game swapped it
    if (!a.data) {
      a.data = controller(a.controller);
      if (!a.data) return;
      enter(a, a.data->defaultState);
      entered = true;
    } else if (!wasLive) {
      // Back from inactive: start over, as a freshly enabled animator does.
      enter(a, a.data->defaultState);
      entered = true;
    }
    const AnimState* state = a.data->find(a.currentState);
    if (!state) {
      enter(a, a.data->defaultState);
      state = a.data->find(a.currentState);
      entered = true;
    }

    if (!entered) a.stateTime += dt * a.speed;
    if (!state->next.empty() && clipEnded(*state, a.stateTime)) {
      // Land on the clip's last pose before moving on, or a state without tracks would keep
      // the pose of the frame before the end.
      applyAnimState(obj, *state, state->length);
      enter(a, state->next);
      state = a.data->find(a.currentState);
    }
    if (const AnimTransition* t = pickTransition(a)) {
      enter(a, t->to);
      state = a.data->find(a.currentState);
    }
    a.boolsChanged = false;
    applyAnimState(obj, *state, clipTime(*state, a.stateTime));
    // A clip that switched its own object off must start over when it is switched on again,
    // even if that happens before the next frame.
    if (!obj.activeInHierarchy()) entry.data.wasLive = false;
  });
}

}  // namespace sky
