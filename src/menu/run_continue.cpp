#include "menu/run_continue.h"

#include "level/run_keeper.h"
#include "menu/main_script.h"
#include "platform/core/engine.h"
#include "platform/data/prefs.h"
#include "profile/saved_run.h"
#include "stage/stage_map.h"

namespace sky {

void RunContinue::start() {
  const auto stage = run_keeper::continuableStage(stageExists);
  if (!stage) {
    gameObject().setActive(false);
    return;
  }
  if (label) label->text = "CONTINUE Stage " + std::to_string(*stage);
  if (scoreText)
    if (const auto run = readSavedRun(prefs()))
      scoreText->text = "Score:" + std::to_string(run->score);
}

void RunContinue::update() {
  // Gone with the rest of the menu once it leaves.
  if (MainScript* m = menu.get(); m && m->leaving()) gameObject().setActive(false);
}

void RunContinue::Continue() {
  MainScript* m = menu.get();
  if (!m || m->leaving()) return;
  // The run goes on with the weapon the list rests on, which must be owned, as for PLAY.
  if (!m->playable()) {
    m->RefusedPlay();
    return;
  }
  if (auto scene = run_keeper::resume(stageExists)) m->PlayFrom(*scene);
}

void RunContinue::describe(Schema<RunContinue>& s) {
  s.field("menu", &RunContinue::menu)
      .field("label", &RunContinue::label)
      .field("scoreText", &RunContinue::scoreText)
      .op("Continue", &RunContinue::Continue);
}

}  // namespace sky
