#pragma once
// Boots the engine with the game's behaviours and runs it, windowed or headless.
#include <string>
#include <vector>

namespace sky {

class Engine;

/// Registers the engine components and every behaviour of the game (idempotent).
void registerGame();
/// The game's process-wide state back to its process-start values: no level state (a session
/// makes its own), the profile, the services' instances (runApp may run more than once in a
/// process).
void resetGameState();
/// Installs the engine systems the game runs with (physics, UI, animation, effects, audio,
/// services).
void installSystems(Engine& engine);
/// The whole program: returns the process exit code.
int runApp(const std::vector<std::string>& args);

}  // namespace sky
