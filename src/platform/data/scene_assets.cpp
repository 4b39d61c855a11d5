/*
 * Gathers the sprite and clip names a scene can need from two places: the objects the engine
 * holds, taken one by one, and the prototypes of its loaded templates, walked down to their
 * children. Both walks append to the same lists through collect, repeats included. Sorting and
 * dropping repeats comes last, once both are done.
 */
#include "platform/data/scene_assets.h"

#include <algorithm>

#include "platform/anim/animation_system.h"
#include "platform/core/components/animator.h"
#include "platform/core/components/render.h"
#include "platform/core/engine.h"
#include "platform/data/registry.h"

namespace sky {
namespace {

// One object's own components (not its children).
void collect(const GameObject& o, AnimationSystem* anim, AssetNames& out) {
  const Registry& registry = Registry::instance();
  for (const auto& c : o.components()) {
    if (const TypeInfo* type = registry.find(*c))
      for (const FieldInfo& f : type->fields)
        if (f.assets) f.assets(*c, out);
  }
  if (o.get<TrailRenderer>()) out.sprites.emplace_back("trail");  // the ribbon's texture
  if (auto* a = o.get<Animator>(); a && anim && !a->controller.empty())
    if (auto c = anim->controller(a->controller))
      for (const AnimState& state : c->states)
        for (const AnimTrack& track : state.tracks)
          for (const AnimKey& key : track.keys)
            if (!key.sprite.empty()) out.sprites.push_back(key.sprite);
}

void collectTree(const GameObject& o, AnimationSystem* anim, AssetNames& out) {
  collect(o, anim, out);
  for (const GameObject* child : o.children()) collectTree(*child, anim, out);
}

void tidy(std::vector<std::string>& v) {
  std::sort(v.begin(), v.end());
  // unique only drops equal neighbours, so the sort has to come first: b, a, b becomes a, b, b and
  // then a, b.
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

AssetNames assetsInUse(Engine& engine) {
  AssetNames out;
  // May be null: collect then skips the animators' frames and still gathers the rest.
  AnimationSystem* anim = engine.system<AnimationSystem>();
  for (const auto& o : engine.objects())
    if (!o->destroying()) collect(*o, anim, out);
  for (const auto& [name, t] : engine.loadedTemplates())
    if (t && t->prototype) collectTree(*t->prototype, anim, out);
  tidy(out.sprites);
  tidy(out.clips);
  return out;
}

}  // namespace sky
