/*
 * The first object to load, or one that a lookup finds earlier, becomes the shared instance.
 */
#include "profile/singleton_object.h"

#include "platform/core/engine.h"

namespace sky {

SingletonObject* SingletonObject::Instance() {
  if (!instance) {
    if (auto* e = Engine::currentOrNull()) instance = e->findObjectOfType<SingletonObject>();
  }
  return instance.get();
}

void SingletonObject::load() {
  // Instance() may have cached this very object before its load, which must not count as a
  // duplicate.
  if (instance && instance.get() != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  engine().dontDestroyOnLoad(gameObject());
}

}  // namespace sky
