#pragma once
// Keeps the first object that carries it alive across scene loads; later copies (a scene that
// holds one is loaded again) destroy themselves when they load.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class SingletonObject final : public Behaviour {
 public:
  static inline Ref<SingletonObject> instance;
  static SingletonObject* Instance();
  void load() override;
  static void describe(Schema<SingletonObject>&) {}
};

}  // namespace sky
