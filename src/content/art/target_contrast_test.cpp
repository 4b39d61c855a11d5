// Every target stands out from every sky: for each background set of the stages (read from the
// stage furniture, so new sets are checked as they are added) and each flying target sprite,
// the luminance contrast between the sprite's outer edge and the sky where targets fly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/art/background_recipe.h"
#include "content/art/sprites.h"
#include "platform/data/assets.h"

namespace sky::art {
namespace {

/// Relative luminance (sRGB, linearised) of a packed pixel's colour.
double luminance(std::uint32_t p) {
  auto lin = [](int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(redOf(p)) + 0.7152 * lin(greenOf(p)) + 0.0722 * lin(blueOf(p));
}
double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

/// A sprite's edge in two bands: its outer rim (the solid pixels next to the see-through outside)
/// and the line just within it (2 and 3 px in). A two-tone outline reads on a dark sky by
/// its light rim and on a bright one by its dark line.
struct Edge {
  std::vector<double> outer, inner;
};
Edge edgeLuminances(const Image& img) {
  const int w = img.width, h = img.height;
  // Distance (in 8-connected steps) from each solid pixel to the nearest see-through one.
  std::vector<int> depth(static_cast<std::size_t>(w) * h, 0);
  std::vector<std::size_t> frontier;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      if (alphaOf(img.at(x, y)) >= 128) depth[i] = -1;  // not reached yet
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      if (depth[i] == 0) frontier.push_back(i);
    }
  for (int d = 1; !frontier.empty() && d <= 3; ++d) {
    std::vector<std::size_t> next;
    for (std::size_t i : frontier) {
      const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          const std::size_t j = static_cast<std::size_t>(ny) * w + nx;
          if (depth[j] != -1) continue;
          depth[j] = d;
          next.push_back(j);
        }
    }
    frontier = std::move(next);
  }
  Edge e;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int d = depth[static_cast<std::size_t>(y) * w + x];
      if (d == 1) e.outer.push_back(luminance(img.at(x, y)));
      if (d >= 2 && d <= 3) e.inner.push_back(luminance(img.at(x, y)));
    }
  return e;
}

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}
double percentile(std::vector<double> v, double p) {
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

/// The sky's luminances where targets fly (world y -1 to 4 of the 10-unit view): the back layer
/// with the mountain layer over it.
std::vector<double> skyLuminances(const std::string& back, const std::string& mount) {
  const Image b = drawSprite(back), m = drawSprite(mount);
  EXPECT_FALSE(b.empty()) << back;
  EXPECT_FALSE(m.empty()) << mount;
  std::vector<double> out;
  if (b.empty() || m.empty() || b.width != m.width || b.height != m.height) return out;
  const double rowsPerUnit = b.height / 10.0;
  const int top = static_cast<int>(b.height / 2 - 4 * rowsPerUnit);
  const int bottom = static_cast<int>(b.height / 2 + 1 * rowsPerUnit);
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < b.width; ++x) {
      const std::uint32_t bp = b.at(x, y), mp = m.at(x, y);
      const double a = alphaOf(mp) / 255.0;
      out.push_back(luminance(mp) * a + luminance(bp) * (1 - a));
    }
  return out;
}

struct Set {
  std::string back, mount;
};

/// The background sets of the stages, as the stage furniture's background manager lists them.
std::vector<Set> stageBackgroundSets() {
  std::ifstream in(assetDir() / "scenes" / "StageFurniture.json");
  const nlohmann::json doc = nlohmann::json::parse(in);
  std::vector<Set> sets;
  auto visit = [&](const nlohmann::json& j, auto& self) -> void {
    if (j.is_object()) {
      if (j.value("type", "") == "BackgroundManager") {
        // Lists it does not give hold every set the game paints.
        const std::size_t painted = sky::art::backgroundSets().size();
        auto every = [&](const char* prefix) {
          nlohmann::json names = nlohmann::json::array();
          for (std::size_t i = 0; i < painted; ++i) names.push_back(prefix + std::to_string(i));
          return names;
        };
        const nlohmann::json back = j.value("back", every("bg_back_"));
        const nlohmann::json mount = j.value("mount", every("bg_mount_"));
        for (std::size_t i = 0; i < back.size() && i < mount.size(); ++i)
          sets.push_back({back[i].get<std::string>(), mount[i].get<std::string>()});
      }
      for (const auto& [key, value] : j.items()) self(value, self);
    } else if (j.is_array()) {
      for (const auto& value : j) self(value, self);
    }
  };
  visit(doc, visit);
  return sets;
}

TEST(TargetContrast, EveryFlyingTargetStandsOutFromEverySky) {
  const std::vector<Set> sets = stageBackgroundSets();
  ASSERT_GE(sets.size(), 4u);
  std::vector<std::string> targets;
  for (const char* kind : {"bat_", "middlebat_", "bigbat_", "pigeon_"})
    for (int pose = 0; pose < 4; ++pose)
      targets.push_back(kind + std::string("fly_") + std::to_string(pose));

  for (const Set& set : sets) {
    const std::vector<double> sky = skyLuminances(set.back, set.mount);
    ASSERT_FALSE(sky.empty());
    // The sky is not one colour: judge against its dark, middle and bright parts (stars and
    // the moon, the brightest few per cent, left aside).
    const double levels[] = {percentile(sky, 0.05), percentile(sky, 0.5), percentile(sky, 0.95)};
    for (const std::string& target : targets) {
      const Image img = drawSprite(target);
      ASSERT_FALSE(img.empty()) << target;
      const Edge edge = edgeLuminances(img);
      ASSERT_FALSE(edge.outer.empty() || edge.inner.empty()) << target;
      const double outer = median(edge.outer), inner = median(edge.inner);
      double worst = 1e9;
      for (double level : levels)
        worst = std::min(worst, std::max(contrast(outer, level), contrast(inner, level)));
      std::printf("contrast %s %s: %.2f:1 (rim %.3f, line %.3f; sky %.3f / %.3f / %.3f)\n",
                  set.back.c_str(), target.c_str(), worst, outer, inner, levels[0], levels[1],
                  levels[2]);
      EXPECT_GE(worst, 3.0) << target << " on " << set.back;
    }
  }
}

}  // namespace
}  // namespace sky::art
