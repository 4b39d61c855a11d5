#include "platform/core/object.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/trig.h"

namespace sky {
namespace {
std::uint64_t nextObjectId() {
  static std::uint64_t next = 1;
  return next++;
}
Vec3 rotate(Vec3 v, float degrees) {
  if (degrees == 0.0f) return v;
  float a = degrees * kDegToRad;
  float c = trig::cos(a), s = trig::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
float safeDiv(float a, float b) {
  return b == 0.0f ? 0.0f : a / b;
}
}  // namespace

GameObject::GameObject(std::string n) : name(std::move(n)), id_(nextObjectId()) {}
// Defined here, where Component is a complete type, as destroying the component list requires.
GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Switching on under an inactive parent only records the flag; the engine is not told.
  if (active && engine_ && activeInHierarchy()) engine_->objectActivated(*this);
}

// Scales, then rotates, then translates. With the object at (10, 0), scale 2 and rotation 90, the
// point (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
Vec3 GameObject::transformPoint(Vec3 p) const {
  Vec3 s = lossyScale();
  Vec3 scaled{p.x * s.x, p.y * s.y, p.z * s.z};
  return position() + rotate(scaled, rotation());
}

// Undoes transformPoint() in reverse order: translation, rotation, then scale. An axis with zero
// scale cannot be recovered and comes back as 0.
Vec3 GameObject::inverseTransformPoint(Vec3 w) const {
  Vec3 s = lossyScale();
  Vec3 d = rotate(w - position(), -rotation());
  return {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

Vec3 GameObject::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}
void GameObject::setPosition(Vec3 world) {
  localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
}
float GameObject::rotation() const {
  return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}
void GameObject::setRotation(float worldDegrees) {
  localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
}
Vec3 GameObject::lossyScale() const {
  if (!parent_) return localScale_;
  Vec3 p = parent_->lossyScale();
  return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}
Vec3 GameObject::right() const {
  return rotate({1, 0, 0}, rotation());
}
Vec3 GameObject::up() const {
  return rotate({0, 1, 0}, rotation());
}
float GameObject::rotationQuaternionZ() const {
  return trig::sin(rotation() * kDegToRad * 0.5f);
}
void GameObject::moveAlong(Vec3 axis, float distance) {
  setPosition(position() + axis * distance);
}

void GameObject::detachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void GameObject::setParent(GameObject* newParent) {
  if (newParent == parent_) return;
  // World values and active state must be read before detaching, since they depend on the old
  // parent.
  Vec3 wp = position();
  float wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = activeInHierarchy();
  detachFromParent();
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  setPosition(wp);
  setRotation(wr);
  if (newParent) {
    Vec3 ps = newParent->lossyScale();
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  } else {
    localScale_ = ws;
  }
  // Only a change from inactive to active is reported, such as leaving an inactive parent for an
  // active one.
  if (!wasActive && engine_ && activeInHierarchy()) engine_->objectActivated(*this);
}

void GameObject::setParentKeepLocal(GameObject* newParent) {
  if (newParent == parent_) return;
  bool wasActive = activeInHierarchy();
  detachFromParent();
  parent_ = newParent;
  if (newParent) newParent->children_.push_back(this);
  if (!wasActive && engine_ && activeInHierarchy()) engine_->objectActivated(*this);
}

GameObject* GameObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

void GameObject::setSiblingIndex(std::size_t index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // The index is clamped after the object is taken out, so any large value means last place.
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(std::min(index, sib.size())), this);
}

// Follows the first child with a matching name at each level and does not back up to try a sibling
// of the same name. Null if any part is not found.
GameObject* GameObject::findChild(const std::string& path) const {
  const GameObject* cur = this;
  std::size_t start = 0;
  while (cur && start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* found = nullptr;
    for (auto* c : cur->children_)
      if (c->name == part) {
        found = c;
        break;
      }
    cur = found;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

void Component::attachTo(GameObject* owner) {
  owner_ = owner;
  // Gives the most derived class because the object is fully built by now; in a base constructor
  // it would not. The exact-type lookups rely on this.
  type_ = &typeid(*this);
  typeHash_ = type_->hash_code();
}

Component& GameObject::addComponent(std::unique_ptr<Component> c) {
  c->attachTo(this);
  components_.push_back(std::move(c));
  Component& added = *components_.back();
  if (engine_) engine_->componentAdded(added);
  return added;
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  onEnabledChanged();
}

}  // namespace sky
