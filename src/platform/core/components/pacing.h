#pragma once
// How often the window draws a scene nobody is touching.
#include "platform/data/schema.h"

namespace sky {

/// In a scene that holds one, the window draws less often once no input has come for a while
/// (a menu's idle animation need not cost a phone's battery 60 pictures a second). Input, or a
/// new scene, brings the full rate back in the same frame.
class IdleFrameRate final : public Component {
 public:
  float framesPerSecond = 10;  ///< pictures per second once idle (game time still runs whole)
  float afterSeconds = 3;      ///< seconds without input before the rate drops
  static void describe(Schema<IdleFrameRate>& s);
};

}  // namespace sky
