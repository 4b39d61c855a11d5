#include "platform/core/input.h"

namespace sky {

void Input::press(Vec2 screen) {
  if (observer) observer(EventKind::Press, screen);
  ++events_;
  position_ = screen;
  if (!held_) pendingDown_ = true;
  held_ = true;
}
void Input::move(Vec2 screen) {
  if (observer) observer(EventKind::Move, screen);
  ++events_;
  position_ = screen;
}
void Input::release(Vec2 screen) {
  if (observer) observer(EventKind::Release, screen);
  ++events_;
  position_ = screen;
  if (held_) pendingUp_ = true;
  held_ = false;
}
void Input::beginFrame() {
  downThisFrame_ = pendingDown_;
  upThisFrame_ = pendingUp_;
  pendingDown_ = pendingUp_ = false;
}

Vec3 Camera::screenToWorld(Vec3 s, int w, int h) const {
  float unitsPerPixel = 2.0f * orthographicSize / static_cast<float>(h);
  return {position.x + (s.x - w * 0.5f) * unitsPerPixel,
          position.y + (s.y - h * 0.5f) * unitsPerPixel, position.z + s.z};
}
Vec3 Camera::worldToScreen(Vec3 p, int w, int h) const {
  float pixelsPerUnit = static_cast<float>(h) / (2.0f * orthographicSize);
  return {w * 0.5f + (p.x - position.x) * pixelsPerUnit,
          h * 0.5f + (p.y - position.y) * pixelsPerUnit, p.z - position.z};
}

}  // namespace sky
