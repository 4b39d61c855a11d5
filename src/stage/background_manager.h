#pragma once
// The background holder of the stages and the menu: the back and mountain layers of each group of
// five stages, each group's layers as one opaque picture (one screen to fill a frame instead of
// two) and its rage pictures. It also starts the analytics service.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

/// The picture `prefix<N>suffix` of every background set the game paints, in set order.
std::vector<Sprite> everySet(const char* prefix, const char* suffix = "");

/// Every list holds one picture per background set; unless a scene lists its own, the lists are
/// those of every set the game paints (content/art/backgrounds/), so a new set needs no entry.
class BackgroundManager final : public Behaviour {
 public:
  std::vector<Sprite> back = everySet("bg_back_");
  std::vector<Sprite> mount = everySet("bg_mount_");
  /// A set's back and mountain layers as one picture: when a set has one, the back layer shows it
  /// and the mountain layer shows nothing.
  std::vector<Sprite> sets = everySet("bg_set_");
  /// A set's picture as rage's glow and full rage show it (sky reddened, glow at the bottom), one
  /// opaque picture each: the back layer's "Glow" and "Raging" children show them in those states.
  std::vector<Sprite> glow = everySet("bg_set_", "_glow");
  std::vector<Sprite> raging = everySet("bg_set_", "_raging");

  void start() override;

  static void describe(Schema<BackgroundManager>& s);
};

}  // namespace sky
