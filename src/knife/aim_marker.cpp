#include "knife/aim_marker.h"

#include <algorithm>

#include "platform/core/components/ui.h"
#include "platform/core/engine.h"

namespace sky {
namespace {
float halfWidth(const GameObject& o) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (const Canvas* c = p->get<Canvas>()) return c->referenceWidth * 0.5f;
  return 540;
}
void showImages(GameObject& o, bool on) {
  if (UIImage* img = o.get<UIImage>()) img->setEnabled(on);
  for (GameObject* child : o.children()) showImages(*child, on);
}
}  // namespace

void AimMarker::start() {
  show(engine().input().keysUsed());
}

void AimMarker::show(bool on) {
  if (on == shown_) return;
  shown_ = on;
  showImages(gameObject(), on);
}

void AimMarker::update() {
  using Key = Input::Key;
  Input& in = engine().input();
  UIRect* rect = gameObject().get<UIRect>();
  if (!rect) return;
  // The tap made last frame ends here, so the game saw one whole press.
  if (releasePending_) {
    releasePending_ = false;
    in.release(in.pointerPosition());
  }
  show(in.keysUsed());
  if (!shown_) return;
  const float dir = (in.keyHeld(Key::Right) ? 1.0f : 0.0f) - (in.keyHeld(Key::Left) ? 1.0f : 0.0f);
  const float limit = std::max(0.0f, halfWidth(gameObject()) - margin);
  rect->offset.x = std::clamp(rect->offset.x + dir * speed * engine().deltaTime(), -limit, limit);
  if (in.keyPressed(Key::Confirm) && !in.pointerHeld()) {
    in.consumeKey(Key::Confirm);
    // Where the marker was drawn this frame, at the bottom edge: no button lives there in play.
    in.press({rect->screenX + rect->screenW * 0.5f, rect->screenY});
    releasePending_ = true;
  }
}

void AimMarker::describe(Schema<AimMarker>& s) {
  s.field("speed", &AimMarker::speed).field("margin", &AimMarker::margin);
}

}  // namespace sky
