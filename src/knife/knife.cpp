// Placeholder until the knife's flight and hits are written.
#include "knife/knife.h"

#include "platform/components/render.h"

namespace sky {
bool Knife::isFireKnife() const {
  auto* t = gameObject().get<TrailRenderer>();
  return t && t->enabled();
}
void Knife::start() {}
void Knife::update() {}
void Knife::onTriggerEnter(Collider2D&) {}
Sequence Knife::DestroyObject() { co_return; }
Sequence Knife::EndRage() { co_return; }
void Knife::EndRageFast() {}
Sequence Knife::StopFire() { co_return; }
void Knife::describe(Schema<Knife>&) {}
}  // namespace sky
