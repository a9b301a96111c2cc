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
// Sets or clears the flag (action 97 with TRUE as all bits set).
void SetSaverRunning(bool running);
// What every end of a run does to leave the desktop as it was: the pointer shown again
// and the flag cleared.
void GiveDesktopBack();
// Called with the new value whenever the flag changes.
void SetSaverRunningListener(std::function<void(bool)> listener);
}  // namespace platform
