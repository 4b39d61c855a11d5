/*
 * On load, copies the panel template once per catalogue weapon and fills each copy from that
 * weapon's entry; the text and sprite helpers skip a missing child or component.
 */
#include "menu/weapon_list.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "profile/weapon_catalogue.h"

namespace sky {
namespace {

void setText(GameObject* o, const std::string& text) {
  if (UIText* t = o ? o->get<UIText>() : nullptr) t->text = text;
}

void setSprite(GameObject* o, const std::string& sprite) {
  if (UIImage* img = o ? o->get<UIImage>() : nullptr) img->sprite = Sprite{sprite};
}

}  // namespace

void WeaponList::load() {
  if (!panel) {
    logError("WeaponList: no panel template; the weapon list stays empty");
    return;
  }
  const auto weapons = weaponCatalogue();
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    GameObject* p = instantiate(panel, {}, true);
    if (!p) return;
    p->name = "Weapon" + std::to_string(i);
    // Parenting in loop order makes the child index equal the weapon index.
    p->setParentKeepLocal(&gameObject());
    // Added to the template's own offset, not replacing it: with spacing 700, panel 2 moves 1400
    // to the right.
    if (UIRect* r = p->get<UIRect>()) r->offset.x += spacing * static_cast<float>(i);
    if (UIButton* b = p->get<UIButton>()) b->onClick = onClick;
    setText(p->findChild("Locked/PriceTag"), std::to_string(weapons[i].price));
    setSprite(p->findChild("Art"), weapons[i].sprite);
    setText(p->findChild("Name"), weapons[i].displayName);
  }
}

void WeaponList::describe(Schema<WeaponList>& s) {
  s.field("panel", &WeaponList::panel)
      .field("spacing", &WeaponList::spacing)
      .field("onClick", &WeaponList::onClick);
}

}  // namespace sky
