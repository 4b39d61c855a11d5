#pragma once
// The weapon catalogue: the weapons in shop order, read from assets/catalogues/weapons.json (the
// shipped one holds ten). The stage throws a weapon's template, the menu shows its panel and
// charges its price; the profile owns one flag per weapon.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/data/schema.h"

namespace sky {

/// Weapons of the shipped catalogue: the count before any catalogue has been read.
inline constexpr std::size_t kShippedWeaponCount = 10;
/// Most weapons a catalogue may list.
inline constexpr std::size_t kMostWeapons = 100;

struct Weapon {
  std::string templateName;  ///< the knife template a stage throws
  int price = 0;             ///< coins the shop charges
  std::string sprite;        ///< the picture on the weapon's menu panel
  std::string displayName;   ///< the text under the picture
  /// Width of the thrown knife's collider, world units: how wide a strip it hits (0: not said).
  /// The shop shows it; it must match the template's collider.
  float bladeWidth = 0;
};

/// The catalogue of the current asset folder, read when a scene needs it (a stage or the menu
/// starting). Throws LoadError naming the file and the field for a missing or bad file.
std::vector<Weapon> weaponCatalogue();
/// Reads a catalogue document; `file` names it in errors. From 1 to kMostWeapons weapons.
std::vector<Weapon> parseWeaponCatalogue(const Json& doc, const std::string& file);
/// Weapons in the current asset folder's catalogue (kShippedWeaponCount while it cannot be read):
/// the stored weapon choice and the owned flags are indexed from 0 to one below it.
std::size_t weaponCount();

}  // namespace sky
