// Template files, read by name from the asset folder as the game reads them (with prototypes):
// any text gives a template whose copy plays a frame, or a load error.
#include <fstream>

#include "fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/core/headless.h"
#include "platform/data/schema.h"
#include "platform/physics/physics_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& assets = sky::fuzz::scratchAssets();
  std::ofstream(assets / "templates" / "Fuzz.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  sky::Engine engine;
  engine.addSystem(std::make_unique<sky::PhysicsSystem>());
  try {
    sky::TemplateRef t = engine.loadTemplate("Fuzz");
    engine.instantiate(t, sky::Vec3{0, 0, 0});
  } catch (const sky::LoadError&) {
    return 0;
  }
  sky::HeadlessDriver(engine).run(1);
  return 0;
}
