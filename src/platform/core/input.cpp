#include "platform/core/input.h"

namespace sky {

int Input::addObserver(Observer o) {
  observers_.emplace_back(nextObserver_, std::move(o));
  return nextObserver_++;
}

void Input::removeObserver(int id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Input::notify(EventKind k, Vec2 screen) const {
  for (const auto& [id, o] : observers_) o(k, screen);
}

void Input::setReplayOnly(bool on) {
  if (replayOnly_ == on) return;
  replayOnly_ = on;
  // A press of either side must not stay held into the other's frames; no release is made up
  // either: the replay's first frames see what its recording saw.
  held_ = pendingDown_ = pendingUp_ = false;
}

void Input::feedReplay(EventKind kind, Vec2 screen) {
  feeding_ = true;
  switch (kind) {
    case EventKind::Press:
      press(screen);
      break;
    case EventKind::Move:
      move(screen);
      break;
    case EventKind::Release:
      release(screen);
      break;
  }
  feeding_ = false;
}

void Input::press(Vec2 screen) {
  if (dropped()) return;
  notify(EventKind::Press, screen);
  ++events_;
  position_ = screen;
  if (!held_) pendingDown_ = true;
  held_ = true;
}
void Input::move(Vec2 screen) {
  if (dropped()) return;
  notify(EventKind::Move, screen);
  ++events_;
  position_ = screen;
}
void Input::release(Vec2 screen) {
  if (dropped()) return;
  notify(EventKind::Release, screen);
  ++events_;
  position_ = screen;
  if (held_) pendingUp_ = true;
  held_ = false;
}
void Input::keyDown(Key k) {
  if (replayOnly_ && k != Key::Back && k != Key::Pause) return;
  ++events_;
  if (!(heldKeys_ & bit(k))) pendingKeys_ |= bit(k);
  heldKeys_ |= bit(k);
}
void Input::keyUp(Key k) {
  ++events_;
  heldKeys_ &= static_cast<std::uint8_t>(~bit(k));
}
void Input::beginFrame() {
  pressedNow_ = pendingKeys_;
  pendingKeys_ = 0;
  if (pressedNow_) keysUsed_ = true;
  downThisFrame_ = pendingDown_;
  upThisFrame_ = pendingUp_;
  pendingDown_ = pendingUp_ = false;
}

Vec3 Camera::screenToWorld(Vec3 s, int w, int h) const {
  // With orthographicSize 5 and h 1000, one pixel is 0.01 units on both axes.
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
