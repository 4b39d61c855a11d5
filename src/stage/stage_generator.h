#pragma once
// The recipe that lays out stage maps: the campaign's authored maps were written by it, and any
// stage past them is laid out by it when it is loaded, from its number and the campaign seed. The
// same number gives the same map in every build: the draws come from a RandomStream and every
// figure from correctly-rounded arithmetic (no transcendental functions).
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/data/schema.h"

namespace sky {

/// The numbers a designer turns, from assets/catalogues/stage_recipe.json.
struct StageRecipe {
  std::uint64_t campaignSeed = 0;
  double levelPerStage = 0;
  std::array<double, 3> batSpeed{}, spare{}, blink{};
  std::array<double, 3> lerpSpeed{};  ///< base, per level, most
  std::array<double, 2> bigSpeed{}, pigeonSpeed{}, pigeonLane{};
  double endlessRisePerSet = 0, endlessCeiling = 0;
  int endlessBigSet = 0;  ///< the set whose big bats and pigeons the stages past the sets bring
  double dailyEase = 0;   ///< the daily stages' ease: their layouts are played by no one first
  std::vector<std::vector<std::string>> shapesBySet;
  struct Ease {
    double ease = 0;
    int variant = 0;
    double darts = 0;
  };
  std::map<int, Ease> stages;  ///< per stage; a stage not listed has none
};

/// What one map is laid out from.
struct StagePlan {
  int number = 1;          ///< sets the level, the shapes and the big bats
  std::uint64_t seed = 0;  ///< of the layout's draws
  StageRecipe::Ease ease{};
  int backgroundSet = -1;  ///< written as the map's backgroundSet when 0 or more
};

/// assets/catalogues/stage_recipe.json of the asset folder in use.
std::filesystem::path stageRecipeFile();
/// Reads the recipe file; a LoadError names the file and the field at fault.
StageRecipe loadStageRecipe();
StageRecipe parseStageRecipe(const Json& json, const std::string& file);

/// The plan of campaign stage n: its seed from the campaign seed, its ease from the recipe.
/// Stages past the sets' backgrounds name theirs, the sets coming round again.
StagePlan campaignStagePlan(const StageRecipe& recipe, int n, int backgroundSets);

/// The Tiled map (.tmj document) of the plan.
Json generateStageMap(const StageRecipe& recipe, const StagePlan& plan);

/// The map of campaign stage n from the recipe file, as the game lays it out; a LoadError names
/// the recipe file.
Json generateCampaignStage(int n, int backgroundSets);

/// The level of stage n: its difficulty, rising slowly past the authored sets to a ceiling.
double stageLevel(const StageRecipe& recipe, int n);

}  // namespace sky
