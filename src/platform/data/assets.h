#pragma once
// Named assets that authored data refers to: sprites, audio clips and object templates.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace sky {

class GameObject;

/// A sprite of the art catalogue, by name. Empty means "none".
struct Sprite {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

/// A sound clip of the sound catalogue, by name. Empty means "none".
struct AudioClip {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

/// An object template: a prototype tree, never live, copied by instantiate().
struct Template {
  std::string name;
  std::shared_ptr<GameObject> prototype;
};
using TemplateRef = std::shared_ptr<const Template>;

/// Where the authored data lives (scenes/, templates/, stages/, anim/ ...).
const std::filesystem::path& assetDir();
void setAssetDir(std::filesystem::path dir);

/// True if `name` is safe to turn into a file name under the asset folder: no path separators,
/// no "..", no control characters. Scene and template names come from data and the command line.
bool isSafeAssetName(std::string_view name);

/// Checks used while binding authored fields; the art and sound modules answer them.
bool spriteExists(std::string_view name);
bool clipExists(std::string_view name);

}  // namespace sky
