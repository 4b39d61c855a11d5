#include "platform/services/vibration.h"

#include <utility>

#include "platform/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sky {
namespace {
// About as long as a phone's default buzz feels on a controller's motors.
constexpr int kVibrationMs = 200;
int g_count = 0;
int g_played = 0;
bool g_logged = false;
VibrationOutput g_output;
}  // namespace

void vibrate() {
  ++g_count;
#ifdef __EMSCRIPTEN__
  // The page vibrates where the browser can (navigator.vibrate; not on an iPhone).
  if (EM_ASM_INT({ return Module.skybladeVibrate ? Module.skybladeVibrate() : 0; })) {
    ++g_played;
    return;
  }
#endif
  if (g_output && g_output(kVibrationMs)) {
    ++g_played;
    return;
  }
  if (!g_logged) {
    g_logged = true;
    logInfo("vibration: no haptic device, vibrations are skipped");
  }
}
int vibrationCount() {
  return g_count;
}
int vibrationsPlayed() {
  return g_played;
}
void setVibrationOutput(VibrationOutput output) {
  g_output = std::move(output);
}

}  // namespace sky
