#pragma once
// Aiming from keys: Left and Right (arrows, a stick, the d-pad) slide a marker along the bottom
// of the play area, and Confirm throws a knife straight up from it, as a tap there would. The
// marker shows once a key is used, so touch players never see it. Its object is a UI element
// anchored at the bottom middle of the canvas (the line the knife flies along); its children
// (the tip) move with it.
#include "platform/core/behaviour.h"
#include "platform/data/schema.h"

namespace sky {

class AimMarker final : public Behaviour {
 public:
  float speed = 1300;  ///< canvas units per second while a direction is held
  float margin = 60;   ///< canvas units kept from the canvas's left and right edges

  void start() override;
  void update() override;
  static void describe(Schema<AimMarker>& s);

 private:
  void show(bool on);
  bool shown_ = true;
  bool releasePending_ = false;
};

}  // namespace sky
