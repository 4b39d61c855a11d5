#pragma once
// Scene objects: a name, a tag, an active flag, a transform in a parent/child tree, and components.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"

namespace sky {

class Component;
class Engine;

/// Whether the component's own class is exactly `type` (whose hash_code() is `hash`).
bool componentIs(const Component& c, const std::type_info& type, std::size_t hash);

class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag;

  /// Unique for the life of the process; never reused.
  std::uint64_t id() const { return id_; }

  // --- Active flag. An object under an inactive parent is inactive.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  // --- Transform. Rotation is an angle in degrees about the axis out of the screen.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; }
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees) { localRotation_ = degrees; }

  Vec3 position() const;
  void setPosition(Vec3 world);
  float rotation() const;  ///< world angle in degrees
  void setRotation(float worldDegrees);
  Vec3 lossyScale() const;
  Vec3 right() const;
  Vec3 up() const;
  /// z component of the world rotation as a unit quaternion: sin(angle / 2).
  float rotationQuaternionZ() const;
  /// Moves the object by `distance` along a world direction.
  void moveAlong(Vec3 axis, float distance);
  /// Converts a point from this object's local space to world space.
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  GameObject* parent() const { return parent_; }
  /// Re-parents the object; its world position, rotation and scale are kept.
  void setParent(GameObject* newParent);
  /// Re-parents without keeping the world transform (local values stay as they are).
  void setParentKeepLocal(GameObject* newParent);
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const;
  /// Moves the object to position `index` among its parent's children.
  void setSiblingIndex(std::size_t index);
  const std::vector<GameObject*>& children() const { return children_; }
  /// Finds a descendant by a slash-separated path of names ("Panel/Label").
  GameObject* findChild(const std::string& path) const;

  // --- Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component& addComponent(std::unique_ptr<Component> c);
  /// The first component of type T. For a final class this compares type identities only, which
  /// keeps lookups cheap in per-frame code; other classes (bases such as Collider2D) are found by
  /// a cast.
  template <class T>
  T* get() const {
    if constexpr (std::is_final_v<T>) {
      static const std::size_t hash = typeid(T).hash_code();
      for (auto& c : components_)
        if (componentIs(*c, typeid(T), hash)) return static_cast<T*>(c.get());
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  T* getInChildren() const;
  template <class T, class... Args>
  T& add(Args&&... args) {
    return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }

  /// The engine that owns the object (null for a template prototype).
  Engine* engine() const { return engine_; }
  /// Marked for destruction at the end of this frame.
  bool destroying() const { return destroying_; }

 private:
  friend class Engine;
  friend class SceneBuilder;
  void detachFromParent();

  std::uint64_t id_;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool persistent_ = false;  ///< kept across scene loads
  bool everActive_ = false;
  Vec3 localPosition_{};
  Vec3 localScale_{1, 1, 1};
  float localRotation_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Engine* engine_ = nullptr;
};

template <class T>
T* GameObject::getInChildren() const {
  if (auto* t = get<T>()) return t;
  for (auto* c : children_)
    if (auto* t = c->getInChildren<T>()) return t;
  return nullptr;
}

/// A reference to an object or a component that turns null once its object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // defined in component.h for components
  T* get() const { return obj_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  /// The raw pointer even if expired; only for identity comparisons while remapping clones.
  T* unsafeRaw() const { return ptr_; }

 private:
  std::weak_ptr<GameObject> obj_;
  T* ptr_ = nullptr;
};

template <>
inline Ref<GameObject>::Ref(GameObject* target)
    : obj_(target ? target->weak_from_this() : std::weak_ptr<GameObject>{}), ptr_(target) {}

using ObjectRef = Ref<GameObject>;

}  // namespace sky
