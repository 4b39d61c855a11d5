#include "platform/services/motion_preference.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sky {

bool prefersReducedMotion() {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT({
    return typeof matchMedia === 'function' &&
           matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
  }) != 0;
#else
  return false;
#endif
}

}  // namespace sky
