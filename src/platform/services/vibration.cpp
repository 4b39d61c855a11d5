#include "platform/services/vibration.h"

#include <utility>

#include "platform/core/log.h"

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
