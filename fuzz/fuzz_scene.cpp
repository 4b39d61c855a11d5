// Scene files: any text gives a scene that loads and plays a frame, or a load error.
#include "fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/schema.h"
#include "platform/physics/physics_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::scratchAssets();
  sky::Engine engine;
  engine.addSystem(std::make_unique<sky::PhysicsSystem>());
  try {
    engine.loadSceneFromJson("Fuzz", sky::fuzz::asText(data, size));
  } catch (const sky::LoadError&) {
    return 0;
  }
  sky::HeadlessDriver(engine).run(1);
  return 0;
}
