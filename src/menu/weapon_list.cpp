#include "menu/weapon_list.h"

#include <algorithm>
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

// The blade's width as a bar: full for the widest blade of the catalogue. A catalogue that does
// not say hides it.
void showBladeWidth(GameObject* gauge, float width, float widest) {
  if (!gauge) return;
  gauge->setActive(width > 0 && widest > 0);
  GameObject* bar = gauge->findChild("Bar");
  GameObject* fill = bar ? bar->findChild("Fill") : nullptr;
  UIRect* full = bar ? bar->get<UIRect>() : nullptr;
  UIRect* part = fill ? fill->get<UIRect>() : nullptr;
  if (full && part && widest > 0) part->size.x = full->size.x * width / widest;
}

}  // namespace

void WeaponList::load() {
  if (!panel) {
    logError("WeaponList: no panel template; the weapon list stays empty");
    return;
  }
  const auto weapons = weaponCatalogue();
  float widest = 0;
  for (const Weapon& w : weapons) widest = std::max(widest, w.bladeWidth);
  for (std::size_t i = 0; i < weapons.size(); ++i) {
    GameObject* p = instantiate(panel, {}, true);
    if (!p) return;
    p->name = "Weapon" + std::to_string(i);
    p->setParentKeepLocal(&gameObject());
    if (UIRect* r = p->get<UIRect>()) r->offset.x += spacing * static_cast<float>(i);
    if (UIButton* b = p->get<UIButton>()) b->onClick = onClick;
    setText(p->findChild("Locked/PriceTag"), std::to_string(weapons[i].price));
    setSprite(p->findChild("Art"), weapons[i].sprite);
    setText(p->findChild("Name"), weapons[i].displayName);
    showBladeWidth(p->findChild("BladeWidth"), weapons[i].bladeWidth, widest);
  }
}

void WeaponList::describe(Schema<WeaponList>& s) {
  s.field("panel", &WeaponList::panel)
      .field("spacing", &WeaponList::spacing)
      .field("onClick", &WeaponList::onClick);
}

}  // namespace sky
