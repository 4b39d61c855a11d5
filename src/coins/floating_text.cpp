/*
 * Moves a text along a fixed drift until its delayed destroy, which start() schedules, takes
 * effect.
 */
#include "coins/floating_text.h"

#include "platform/core/components/render.h"
#include "platform/core/engine.h"

namespace sky {
namespace {
constexpr const char* kStayingName = "+100";
constexpr int kSortingOrder = 6;
// Up plus half of right, in world units per second.
constexpr Vec3 kDrift{0.5f, 1, 0};
}  // namespace

void FloatingText::start() {
  GameObject& me = gameObject();
  // Scheduled here once; the name is checked again in update(), so renaming the object later
  // affects only the drift.
  if (me.name != kStayingName) destroy(me, destroyTime);
  if (auto* text = me.get<TextMesh>()) text->sortingOrder = kSortingOrder;
  me.setPosition(me.position() + offset);
}

void FloatingText::update() {
  GameObject& me = gameObject();
  if (me.name == kStayingName) return;
  me.setPosition(me.position() + kDrift * deltaTime());
}

}  // namespace sky
