#pragma once
// A background set as data: the recipe (src/content/art/backgrounds/set<N>.json, compiled in)
// that the sky and mountain painters follow. Which layers, colours and numbers make set N is the
// file's; the painters are the drawing primitives of backgrounds.cpp.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paint/draw.h"

namespace sky::art {

struct SkyLook {
  Stop stops[4];
  Rgba moonLight, moonDark, halo;
  Pt moon;
  float moonR;
  bool crescent;
  int stars;
  Rgba cloudLit, cloudDark;
  int clouds;
};

/// Painted on the sky: behind the moon ("aurora") or after the clouds ("lightning", "corona",
/// "moonBats").
enum class SkyExtra { Aurora, Lightning, Corona, MoonBats };

/// One layer of the mountains, painted in order. Heights and rows given as a share of the
/// picture's height (`base`, `depth`, `y`, `top`) are multiplied by it; `at` is a percentage of
/// its width. `seed` is added to the set's ground seed.
struct GroundLayer {
  enum class Kind { Peaks, Mist, Ridge, Forest, Castle, Embers, Mesas, Icebergs, Lighthouse, City };
  Kind kind = Kind::Mist;
  float base = 0, depth = 0, minH = 0, maxH = 0, minStep = 0, maxStep = 0, spread = 0;
  float amp = 0, freq = 0, peakiness = 0, thickness = 0, scale = 1, dy = 0;
  std::uint32_t seed = 0;
  int at = 0, count = 0;
  Rgba top{}, bottom{}, lit{}, color{}, window{};
  bool snow = false;
  std::string keep;  ///< a ridge: keeps its line under this name ("front", "middle")
  std::string on;    ///< a forest, castle or lighthouse: stands on that kept ridge line
};

struct BackgroundRecipe {
  std::string file;
  SkyLook sky{};
  std::uint64_t skySeed = 0;
  std::vector<SkyExtra> behindMoon, inFront;
  std::uint32_t groundSeed = 0;
  std::vector<GroundLayer> ground;
};

/// Reads one recipe; a LoadError names `file` and the field at fault.
BackgroundRecipe parseBackgroundRecipe(std::string_view jsonText, const std::string& file);

/// The game's background sets, in the order of their numbers (set0.json, set1.json, ...).
const std::vector<BackgroundRecipe>& backgroundSets();

}  // namespace sky::art
