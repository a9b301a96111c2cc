// The "a screen saver is running" flag (SystemParametersInfoA action 97).
//
// Provided: the flag itself, its previous value returned through the scratch
// pointer, and a hook that the full-screen display uses to hold the keyboard and
// pointer grabs while the flag is set, so desktop shortcuts cannot switch away.
// Not provided: any other system parameter.
#pragma once
#include <cstdint>
#include <functional>

namespace platform {
constexpr uint32_t SPI_SETSCREENSAVERRUNNING = 97;

// Returns true when the action is known.
bool SystemParametersInfoA(uint32_t action, int32_t flag, void* scratch, uint32_t winIni);
bool SaverRunning();
// Called with the new value whenever the flag changes.
void SetSaverRunningListener(std::function<void(bool)> listener);
}  // namespace platform
