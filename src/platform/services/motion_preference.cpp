#include "platform/services/motion_preference.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {
EM_JS(int, pageWantsReducedMotion, (), {
  if (typeof matchMedia != 'function') return 0;
  return matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
});
}  // namespace
#endif

namespace sky {

bool prefersReducedMotion() {
#ifdef __EMSCRIPTEN__
  return pageWantsReducedMotion() != 0;
#else
  return false;
#endif
}

}  // namespace sky
