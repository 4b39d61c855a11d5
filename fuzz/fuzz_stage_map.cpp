// Stage maps (Tiled JSON): any text gives the stage's objects, or a load error. The shared
// furniture the map includes is left out, so that each input costs the map alone.
#include "fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/data/scene_builder.h"
#include "stage/stage_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::scratchAssets();
  static sky::Engine engine;  // keeps its templates between inputs
  try {
    sky::Json scene;
    try {
      scene = sky::Json::parse(sky::fuzz::asText(data, size));
    } catch (const sky::Json::exception&) {
      return 0;
    }
    scene = sky::stageMapToScene(scene, "Fuzz.tmj");
    scene.erase("include");
    scene.erase("patch");
    engine.loadSceneFromJson("Fuzz", scene.dump());
  } catch (const sky::LoadError&) {
  }
  return 0;
}
