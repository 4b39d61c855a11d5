#pragma once
// SDL keeps its hints and subsystem state without a lock of its own. The main thread changes
// them while it starts video (hints, hint callbacks); a worker job that reads them (SDL_mixer's
// WAV loader reads the WAVE hints) must not run meanwhile. Changers hold this exclusively,
// readers on workers hold it shared.
#include <shared_mutex>

namespace sky {

std::shared_mutex& sdlGlobalState();

}  // namespace sky
