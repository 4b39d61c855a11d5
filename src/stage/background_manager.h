#pragma once
// The background holder of the stages and the menu: the back and mountain layers of each group of
// five stages, and optionally each group's layers as one opaque picture (one screen to fill a
// frame instead of two). It also starts the analytics service.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class BackgroundManager final : public Behaviour {
 public:
  std::vector<Sprite> back;
  std::vector<Sprite> mount;
  /// A set's back and mountain layers as one picture: when a set has one, the back layer shows it
  /// and the mountain layer shows nothing.
  std::vector<Sprite> sets;
  /// A set's picture as rage's glow and full rage show it (sky reddened, glow at the bottom), one
  /// opaque picture each: the back layer's "Glow" and "Raging" children show them in those states.
  std::vector<Sprite> glow;
  std::vector<Sprite> raging;

  void start() override;

  static void describe(Schema<BackgroundManager>& s);
};

}  // namespace sky
