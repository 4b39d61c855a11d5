#pragma once
// Device vibration: a game controller's rumble or a haptic device, through the output the window
// layer installs. Where there is none it is a no-op (one log line, the first time).
#include <functional>

namespace sky {

/// One vibration of the game's length (a kill, a wrong hit).
void vibrate();
/// Vibrations requested since start; tests read it.
int vibrationCount();
/// Plays a vibration of `ms` milliseconds and says whether a device took it; empty: none.
using VibrationOutput = std::function<bool(int ms)>;
void setVibrationOutput(VibrationOutput output);
/// Whether a vibration reached a device since start (tests read it).
int vibrationsPlayed();

}  // namespace sky
