#pragma once
// The sprites and sound clips a scene may use: those named by the authored fields of its objects'
// components, by the templates the engine has loaded (what the scene can spawn) and by the
// animation controllers of its animators (the frames they switch to). Preparing these when the
// scene loads keeps art and sound synthesis off the frames of play.
#include "platform/data/schema.h"

namespace sky {

class Engine;

/// Sorted, without repeats. Loads the animators' controllers that are not loaded yet.
AssetNames assetsInUse(Engine& engine);

}  // namespace sky
