#pragma once
// Stage maps: stages are drawn in the Tiled map editor and saved as JSON maps
// (assets/stages/<Scene>.tmj). The loader turns a map into a scene document that includes the
// shared "StageFurniture" scene. Conventions: docs/stage-maps.md.
#include <optional>
#include <string>

#include "platform/data/schema.h"

namespace sky {

/// Tiled pixels per world unit. The map's centre is the world origin and world y points up.
inline constexpr float kStageMapPixelsPerUnit = 100;

/// The scene document built from a parsed map. Throws LoadError naming `file`, and the layer and
/// object at fault.
Json stageMapToScene(const Json& map, const std::string& file);

/// Reads assets/stages/<sceneName>.tmj if there is such a file (file is set to its path);
/// nullopt otherwise. The stage's background set is the one the map names, else one per five
/// stages by the number in the scene name; a set the furniture does not have is a LoadError.
std::optional<Json> loadStageMap(const std::string& sceneName, std::string& file);

/// The last of the authored stages Stage1, Stage2, ... that the game has without a gap (a map or
/// a scene file); 0 if none. The stages after it are generated.
int lastStageNumber();

/// The background sets of the stage furniture (its BackgroundManager's layer pairs).
int backgroundSetCount();
/// The number in a scene name "Stage<N>"; 1 for any other name.
int stageNumberOf(const std::string& sceneName);

/// Makes scenes loadable from stage maps. Registers once, however often it is called.
void registerStageMapSource();

/// Whether the game has a stage of that scene name (a stage map, a scene file, or a stage past
/// the authored ones, which is generated).
bool stageExists(const std::string& sceneName);

}  // namespace sky
