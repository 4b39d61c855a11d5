#pragma once
// Device vibration. Where the device has none it is a no-op (one log line, the first time).
namespace sky {

void vibrate();
/// Vibrations requested since start; tests read it.
int vibrationCount();
/// Whether a haptic device was found (the window layer sets it).
void setVibrationDevice(bool present);

}  // namespace sky
