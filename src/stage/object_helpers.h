#pragma once
// Small null-tolerant helpers for the controller's authored objects.
#include <string>

#include "platform/core/components/animator.h"
#include "platform/core/components/ui.h"
#include "platform/core/object.h"

namespace sky::stage {

inline void setActive(GameObject* o, bool on) {
  if (o) o->setActive(on);
}

inline void trigger(GameObject* o, const std::string& name) {
  if (!o) return;
  if (auto* animator = o->get<Animator>()) animator->setTrigger(name);
}

/// The object that carries a text label.
inline GameObject* objectOf(const Ref<UIText>& label) {
  UIText* text = label.get();
  return text ? &text->gameObject() : nullptr;
}

}  // namespace sky::stage
