#pragma once
// Builds the menu's weapon list: one panel per weapon of the catalogue, copied from one panel
// template, side by side, each showing its weapon's picture, name and price.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/components/ui.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class WeaponList final : public Behaviour {
 public:
  /// The panel: a UI button; children "Locked" (the not-owned mark, holding "PriceTag", a UI
  /// text), "Art" (a UI image), "Name" (a UI text) and, optionally, "BladeWidth" holding
  /// "Bar/Fill", whose width the blade's width sets (the widest blade fills the bar).
  TemplateRef panel;
  float spacing = 1080;         ///< canvas units from one panel to the next
  std::vector<UICall> onClick;  ///< what a press of any panel calls

  /// Panel i becomes child i of this object, named "Weapon<i>".
  void load() override;
  static void describe(Schema<WeaponList>& s);
};

}  // namespace sky
