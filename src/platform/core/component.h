#pragma once
// The base of everything attached to a scene object: engine components and game behaviours.
#include "platform/core/object.h"

namespace sky {

class Component {
 public:
  Component() = default;
  Component(const Component&) = default;  // clones copy fields; the owner is set by the clone
  Component& operator=(const Component&) = default;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *owner_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);

  template <class T>
  T* getComponent() const {
    return owner_->get<T>();
  }

 protected:
  /// Called after the enabled flag changed.
  virtual void onEnabledChanged() {}

 private:
  friend class GameObject;
  friend class SceneBuilder;
  friend bool componentIs(const Component& c, const std::type_info& type, std::size_t hash);
  void attachTo(GameObject* owner);
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  // The component's own class, taken once when it is attached to an object.
  const std::type_info* type_ = nullptr;
  std::size_t typeHash_ = 0;
};

inline bool componentIs(const Component& c, const std::type_info& type, std::size_t hash) {
  return c.typeHash_ == hash && (c.type_ == &type || *c.type_ == type);
}

template <class T>
Ref<T>::Ref(T* target)
    : obj_(target ? target->gameObject().weak_from_this() : std::weak_ptr<GameObject>{}),
      ptr_(target) {}

}  // namespace sky
