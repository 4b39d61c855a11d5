#pragma once
// Where sprite pictures come from. The engine draws sprites by name; the game registers the
// catalogue that knows the names (see content/register.h), tests may register stand-ins.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paint/image.h"

namespace sky::art {

/// Size in pixels; world size is width / pixelsPerUnit. The pivot is a fraction of the size,
/// measured from the left and from the bottom edge (world y points up).
struct SpriteInfo {
  std::string name;
  int width;
  int height;
  float pixelsPerUnit;
  float pivotX = 0.5f, pivotY = 0.5f;
};

/// A picture made a step a call: nothing until its last step, then the picture.
using PictureSteps = std::function<std::optional<Image>()>;

/// A sprite catalogue: `info` answers nullopt for an unknown name, `draw` paints a known one.
/// Optionally `parts` names the pictures one is made from (none: painted whole) and `join` makes
/// it from them, drawn in that order: draw(name) == join(name, {draw(part)...}), so a caller may
/// make a large picture piece by piece (a frame each) and a shared part once.
/// Optionally `inSteps(name, parts)` makes one piece over several calls of what it answers (each
/// call small enough for a load frame; the last answers the picture, the pixels of draw or
/// join); an empty answer: that piece is made in one go.
struct SpriteSource {
  std::function<std::optional<SpriteInfo>(std::string_view)> info;
  std::function<Image(std::string_view)> draw;
  std::function<std::vector<std::string>(std::string_view)> parts;
  std::function<Image(std::string_view, std::vector<Image>)> join;
  std::function<PictureSteps(std::string_view, std::vector<Image>)> inSteps;
  explicit operator bool() const { return info && draw; }
};

/// The catalogue in use for the whole process (empty until one is registered).
const SpriteSource& spriteSource();
void setSpriteSource(SpriteSource source);

}  // namespace sky::art
