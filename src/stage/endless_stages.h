#pragma once
// Stages past the authored maps: "Stage41" and on are laid out by the stage recipe when loaded.
#include <optional>
#include <string>

#include "platform/data/schema.h"

namespace sky {

/// The highest stage number the game lays out.
inline constexpr int kLastEndlessStage = 999999;

/// Whether the scene name is a stage past the authored ones that the recipe lays out: "Stage<N>"
/// written plainly (no leading zeros), N above the last authored stage and at most
/// kLastEndlessStage, with no map or scene file of that name, in an asset folder that has the
/// stage recipe.
bool isGeneratedStage(const std::string& sceneName);

/// Whether the scene name is a daily stage ("Daily<YYYY-MM-DD>") the recipe lays out.
bool isDailyStage(const std::string& sceneName);

/// The Tiled map of a generated stage or a daily one; nullopt for any other name. A bad recipe file
/// is a LoadError naming it.
std::optional<Json> generatedStageMap(const std::string& sceneName);

}  // namespace sky
