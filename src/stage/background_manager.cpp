/*
 * Binds the five picture lists to their schema names and starts the analytics service;
 * GameManager::load picks from the lists by set index.
 */
#include "stage/background_manager.h"

#include "platform/services/analytics_service.h"

namespace sky {

void BackgroundManager::describe(Schema<BackgroundManager>& s) {
  s.field("back", &BackgroundManager::back)
      .field("mount", &BackgroundManager::mount)
      .field("sets", &BackgroundManager::sets)
      .field("glow", &BackgroundManager::glow)
      .field("raging", &BackgroundManager::raging);
}

void BackgroundManager::start() {
  analyticsServiceInitialize();
}

}  // namespace sky
