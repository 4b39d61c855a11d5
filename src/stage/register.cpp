#include "stage/register.h"

#include "platform/data/registry.h"
#include "stage/background_manager.h"
#include "stage/game_manager.h"
#include "stage/hint_card.h"
#include "stage/hint_guide.h"
#include "stage/phase.h"
#include "stage/stage_map.h"

namespace sky {
void registerStageBehaviours() {
  auto& r = Registry::instance();
  r.add<GameManager>("GameManager");
  r.add<Phase>("Phase");
  r.add<HintCard>("HintCard");
  r.add<HintGuide>("HintGuide");
  r.add<BackgroundManager>("BackgroundManager");
  registerStageMapSource();
}
}  // namespace sky
