#pragma once
// A tiny stroke alphabet for the few words drawn as art ("SKYBLADE", "PERFECT"): each letter is
// a set of centre lines, stroked with round caps, so it scales and outlines cleanly.
#include <string_view>
#include <vector>

#include "platform/paint/draw.h"

namespace sky::art {

using Strokes = std::vector<std::vector<Pt>>;

/// Centre lines of `text` laid out from `origin` (top-left of the first letter), letters
/// `height` tall, `gap` apart, slanted by `italic` (x shift per unit of height above the base).
/// Letters without a shape are skipped as spaces.
Strokes layoutText(std::string_view text, Pt origin, float height, float gap, float italic = 0);
/// Width of the laid-out text (without stroke width).
float textWidth(std::string_view text, float height, float gap);
void strokeAll(Canvas& c, const Strokes& strokes, float width, const Paint& paint,
               Blend blend = Blend::Over);

}  // namespace sky::art
