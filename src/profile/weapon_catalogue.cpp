#include "profile/weapon_catalogue.h"

#include "platform/data/assets.h"
#include "platform/data/scene_builder.h"

namespace sky {
namespace {

std::string textField(const Json& entry, const char* key, const std::string& where) {
  if (!entry.contains(key) || !entry[key].is_string() || entry[key].get<std::string>().empty())
    throw LoadError(where + "." + key + ": expected a non-empty text");
  return entry[key].get<std::string>();
}

}  // namespace

std::vector<Weapon> parseWeaponCatalogue(const Json& doc, const std::string& file) {
  if (!doc.is_object() || !doc.contains("weapons") || !doc["weapons"].is_array())
    throw LoadError(file + ": weapons: expected an array");
  const Json& list = doc["weapons"];
  if (list.empty() || list.size() > kMostWeapons)
    throw LoadError(file + ": weapons: expected 1 to " + std::to_string(kMostWeapons) +
                    " weapons, found " + std::to_string(list.size()));
  std::vector<Weapon> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = file + ": weapons[" + std::to_string(i) + "]";
    const Json& e = list[i];
    if (!e.is_object()) throw LoadError(where + ": expected an object");
    Weapon w;
    w.templateName = textField(e, "template", where);
    if (!isSafeAssetName(w.templateName))
      throw LoadError(where + ".template: '" + w.templateName + "' is not a valid name");
    if (!e.contains("price") || !e["price"].is_number_integer() ||
        e["price"].get<long long>() < 0 || e["price"].get<long long>() > 1'000'000'000)
      throw LoadError(where + ".price: expected a whole number of coins from 0");
    w.price = e["price"].get<int>();
    w.sprite = textField(e, "sprite", where);
    if (!spriteExists(w.sprite)) throw LoadError(where + ".sprite: no sprite '" + w.sprite + "'");
    w.displayName = textField(e, "name", where);
    if (e.contains("bladeWidth")) {
      if (!e["bladeWidth"].is_number() || e["bladeWidth"].get<double>() <= 0 ||
          e["bladeWidth"].get<double>() > 10)
        throw LoadError(where + ".bladeWidth: expected a width in world units above 0");
      w.bladeWidth = e["bladeWidth"].get<float>();
    }
    out.push_back(std::move(w));
  }
  return out;
}

std::vector<Weapon> weaponCatalogue() {
  const std::filesystem::path file = assetDir() / "catalogues" / "weapons.json";
  return parseWeaponCatalogue(SceneBuilder::readJsonFile(file), file.string());
}

std::size_t weaponCount() {
  // A bad catalogue is named by the scene that reads it (the menu, a stage); meanwhile the
  // profile keeps the shipped count.
  try {
    return weaponCatalogue().size();
  } catch (const LoadError&) {
    return kShippedWeaponCount;
  }
}

}  // namespace sky
