#include "platform/services/vibration.h"

#include "platform/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sky {
namespace {
int g_count = 0;
bool g_device = false;
bool g_logged = false;
}  // namespace

void vibrate() {
  ++g_count;
#ifdef __EMSCRIPTEN__
  // The page vibrates where the browser can (navigator.vibrate; not on an iPhone).
  if (EM_ASM_INT({ return Module.skybladeVibrate ? Module.skybladeVibrate() : 0; })) return;
#endif
  if (!g_device && !g_logged) {
    g_logged = true;
    logInfo("vibration: no haptic device, vibrations are skipped");
  }
}
int vibrationCount() {
  return g_count;
}
void setVibrationDevice(bool present) {
  g_device = present;
}

}  // namespace sky
