#pragma once
// The background holder of the stages and the menu: the back and mountain layers of each group of
// five stages. It also starts the analytics service.
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/data/assets.h"
#include "platform/data/schema.h"

namespace sky {

class BackgroundManager final : public Behaviour {
 public:
  std::vector<Sprite> back;
  std::vector<Sprite> mount;

  void start() override;

  static void describe(Schema<BackgroundManager>& s);
};

}  // namespace sky
