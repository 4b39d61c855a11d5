#pragma once
// The settings panel's "How to play" entry: every newcomer's hint shows again, each once, from
// the next stage on; a line under it says so.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class HowToPlay final : public Behaviour {
 public:
  ObjectRef confirmation;  ///< shown once the hints are forgotten

  void start() override;
  void Show();
  static void describe(Schema<HowToPlay>& s);
};

}  // namespace sky
