#pragma once
// Keeps the first object that carries it alive across scene loads; later copies (a scene that
// holds one is loaded again) destroy themselves when they load.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class SingletonObject final : public Behaviour {
 public:
  /// The copy that is kept (before any has loaded: the first in the scene), or null.
  static SingletonObject* Instance();
  void load() override;
  /// Whether this is the copy that stays across scene loads.
  bool isKept() const { return kept_; }
  static void describe(Schema<SingletonObject>&) {}

 private:
  bool kept_ = false;
};

}  // namespace sky
