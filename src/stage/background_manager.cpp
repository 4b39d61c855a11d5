#include "stage/background_manager.h"

#include <string>

#include "content/art/background_recipe.h"
#include "platform/services/analytics_service.h"

namespace sky {

std::vector<Sprite> everySet(const char* prefix, const char* suffix) {
  std::vector<Sprite> out;
  for (std::size_t i = 0; i < art::backgroundSets().size(); ++i)
    out.push_back({prefix + std::to_string(i) + suffix});
  return out;
}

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
