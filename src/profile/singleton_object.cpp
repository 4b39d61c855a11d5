#include "profile/singleton_object.h"

#include "platform/core/engine.h"

namespace sky {
namespace {
// The kept copy is found among the engine's objects, so it lives and dies with them.
SingletonObject* keptIn(const Engine& engine) {
  for (const auto& o : engine.objects()) {
    if (o->destroying()) continue;
    auto* s = o->get<SingletonObject>();
    if (s && s->isKept()) return s;
  }
  return nullptr;
}
}  // namespace

SingletonObject* SingletonObject::Instance() {
  auto* e = Engine::currentOrNull();
  if (!e) return nullptr;
  if (auto* kept = keptIn(*e)) return kept;
  return e->findObjectOfType<SingletonObject>();
}

void SingletonObject::load() {
  if (keptIn(engine())) {
    destroy(gameObject());
    return;
  }
  kept_ = true;
  engine().dontDestroyOnLoad(gameObject());
}

}  // namespace sky
