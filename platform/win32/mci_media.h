// The media control service on Windows: the system's own MCI and wave sound (winmm).
//
// Provided: every command text sent to mciSendString as it is (UTF-8 inside, UTF-16 at the
// system), its reply handed back in UTF-8 (a reply that does not fit the caller's buffer
// fails as MCI's own overflow does); error texts from mciGetErrorString; PlaySound with a file
// name (or an alias of that name) and the caller's flags; the number of wave output devices.
// With TESSARIN_DEBUG=1 each command and its result are written to standard error, so the
// commands can be followed where the system has no device to play them.
// Not provided: notifications to a window (no command asks for them).
#pragma once
#include "platform/media/mci.h"

namespace platform::win32 {
class MciMediaControl : public media::MediaControl {
 public:
  int32_t mciSendStringA(const std::string& command, char* reply, uint32_t capacity) override;
  bool mciGetErrorStringA(int32_t code, char* buffer, uint32_t capacity) override;
  bool PlaySoundA(const char* name, uint32_t flags) override;
  uint32_t waveOutGetNumDevs() override;
};
}  // namespace platform::win32
