#pragma once
// Removes its object a fixed time after it starts: one-shot effects such as a blood splash.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class DestroyAfter final : public Behaviour {
 public:
  float seconds = 1;

  void start() override;
  static void describe(Schema<DestroyAfter>& s);
};

}  // namespace sky
