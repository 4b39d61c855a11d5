#include "platform/core/sdl_state.h"

namespace sky {

std::shared_mutex& sdlGlobalState() {
  static std::shared_mutex m;
  return m;
}

}  // namespace sky
