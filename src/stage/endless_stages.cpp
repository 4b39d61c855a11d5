#include "stage/endless_stages.h"

#include <filesystem>

#include "platform/data/assets.h"
#include "stage/daily_stage.h"
#include "stage/stage_generator.h"
#include "stage/stage_map.h"

namespace sky {

namespace {
// The number of a plainly written "Stage<N>", else 0.
int plainStageNumber(const std::string& sceneName) {
  const int n = stageNumberOf(sceneName);
  return sceneName == "Stage" + std::to_string(n) ? n : 0;
}
}  // namespace

bool isDailyStage(const std::string& sceneName) {
  return dailyDateOf(sceneName) && std::filesystem::exists(stageRecipeFile());
}

bool isGeneratedStage(const std::string& sceneName) {
  const int n = plainStageNumber(sceneName);
  if (n < 1 || n > kLastEndlessStage || n <= lastStageNumber()) return false;
  // A game without the recipe (a test's asset folder) ends with its last authored stage.
  const auto dir = assetDir();
  return std::filesystem::exists(stageRecipeFile()) &&
         !std::filesystem::exists(dir / "stages" / (sceneName + ".tmj")) &&
         !std::filesystem::exists(dir / "scenes" / (sceneName + ".json"));
}

std::optional<Json> generatedStageMap(const std::string& sceneName) {
  if (auto date = dailyDateOf(sceneName); date && std::filesystem::exists(stageRecipeFile())) {
    const StageRecipe recipe = loadStageRecipe();
    try {
      return generateStageMap(recipe, dailyStagePlan(recipe, *date, backgroundSetCount()));
    } catch (const LoadError& e) {
      throw LoadError(stageRecipeFile().string() + ": " + e.what());
    }
  }
  if (!isGeneratedStage(sceneName)) return std::nullopt;
  return generateCampaignStage(plainStageNumber(sceneName), backgroundSetCount());
}

}  // namespace sky
