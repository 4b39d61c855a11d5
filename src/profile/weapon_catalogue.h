#pragma once
// The weapon catalogue: the ten weapons in shop order, read from assets/catalogues/weapons.json.
// The stage throws a weapon's template, the menu shows its panel and charges its price.
#include <string>
#include <vector>

#include "platform/data/schema.h"

namespace sky {

/// Weapons in the catalogue; the stored weapon choice and owned items are indexed 0 .. 9.
inline constexpr int kWeaponCount = 10;

struct Weapon {
  std::string templateName;  ///< the knife template a stage throws
  int price = 0;             ///< coins the shop charges
  std::string sprite;        ///< the picture on the weapon's menu panel
  std::string displayName;   ///< the text under the picture
};

/// The catalogue of the current asset folder, read when a scene needs it (a stage or the menu
/// starting). Throws LoadError naming the file and the field for a missing or bad file.
std::vector<Weapon> weaponCatalogue();
/// Reads a catalogue document; `file` names it in errors. Exactly kWeaponCount weapons.
std::vector<Weapon> parseWeaponCatalogue(const Json& doc, const std::string& file);

}  // namespace sky
