#pragma once
// The menu's DAILY entry: shows the best score of today's challenge (the day is the UTC date of
// the game's clock, read when the menu loads) and opens that day's stage.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/components/ui.h"
#include "platform/data/schema.h"

namespace sky {

class DailyButton final : public Behaviour {
 public:
  Ref<UIText> bestText;  ///< authored: where today's best score is shown

  void load() override;
  /// Opens today's stage (once; a second press while it loads does nothing).
  void Play();
  static void describe(Schema<DailyButton>& s);

  const std::string& today() const { return today_; }

 private:
  Sequence Open(std::string scene);
  std::string today_;
  bool leaving_ = false;
};

}  // namespace sky
