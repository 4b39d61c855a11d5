#pragma once
// The painters behind the sprite catalogue. Each paints into a canvas already sized for it.
#include <functional>
#include <vector>

#include "platform/paint/draw.h"

namespace sky::art {

enum class BatKind { Bat, MiddleBat, BigBat };
enum class Pose { Fly0, Fly1, Fly2, Fly3, Dead, DeadMid1, DeadMid2, DeadDown };

void paintBat(Canvas& c, BatKind kind, Pose pose);
void paintPigeon(Canvas& c, Pose pose);

/// Weapons 0..9 in shop order, blade pointing up.
void paintWeapon(Canvas& c, int index);

void paintCoin(Canvas& c);
void paintBloodSplash(Canvas& c);
void paintFlame(Canvas& c, int frame);
void paintFireParticle(Canvas& c);
void paintSmokePuff(Canvas& c);
void paintSpark(Canvas& c);
void paintRageBackdrop(Canvas& c);
void paintRageBackdropTop(Canvas& c);
void paintTrail(Canvas& c);

/// A painter as steps run in order on one canvas, each a load frame's share of a large
/// picture; running them all is the painter.
using PaintSteps = std::vector<std::function<void(Canvas&)>>;
/// Rows at a time that a large picture's per-pixel work is split into.
inline constexpr int kBandRows = 240;

/// The rage glow in bands of rows, for a canvas `height` rows high.
PaintSteps rageBackdropSteps(int height);

struct BackgroundRecipe;
/// A background set's two layers, as its recipe (background_recipe.h) makes them; the recipe
/// must outlive the steps.
void paintSkyBack(Canvas& c, const BackgroundRecipe& set);
void paintMountains(Canvas& c, const BackgroundRecipe& set);
PaintSteps skyBackSteps(const BackgroundRecipe& set, int height);
PaintSteps mountainSteps(const BackgroundRecipe& set);
void paintMenuBackground(Canvas& c);
PaintSteps menuBackgroundSteps(int height);

enum class Icon {
  SoundOn,
  SoundOff,
  VibrateOn,
  VibrateOff,
  Settings,
  Play,
  Next,
  Back,
  Restart,
  Video,
  Check
};
void paintButton(Canvas& c);
void paintRoundButton(Canvas& c);
void paintPanel(Canvas& c);
void paintIcon(Canvas& c, Icon icon);
void paintKnifeIcon(Canvas& c);
void paintPhaseIcon(Canvas& c, bool boss);
void paintLock(Canvas& c);
void paintPerfect(Canvas& c);
void paintWinLight(Canvas& c);
void paintWhite(Canvas& c);
void paintTitle(Canvas& c);
void paintStruckCross(Canvas& c);
void paintHintFinger(Canvas& c);
void paintHintArrow(Canvas& c);

}  // namespace sky::art
