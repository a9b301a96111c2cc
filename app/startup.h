// The start-up procedure: which continuation the command line asks for, and the
// window-system services it calls on the way.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/process_state.h"
#include "platform/system/instance_lock.h"

namespace app {

// The window-system services the start-up calls, so that its order of steps can be checked
// without a display.
struct StartUpServices {
  // A window of this program (not only one with that caption) exists.
  std::function<bool(const std::string& caption)> windowWithCaptionExists;
  // Takes the one-copy lock (hold false: only tests it); false when another copy holds it.
  std::function<bool(bool hold)> claimOneCopy;
  std::function<uint32_t()> foregroundWindow;
  std::function<void(uint32_t parent)> changeSaverPassword;
  std::function<void(bool running)> setSaverRunning;
  std::function<int(bool show)> showCursor;
  std::function<int16_t()> readPasswordFlag;
};

// Where the start-up hands over: the preview window, the settings dialog, the display form.
struct StartUpContinuations {
  std::function<void(uint32_t host)> startPreview;
  std::function<void()> showSettingsDialogModal;
  std::function<void()> loadDisplayForm;
  // A saver run with the password on: the process becomes the screen lock (it returns only
  // when the lock could not be started). Empty where the system's own prompt guards the run
  // (Windows): the display asks it when the run ends.
  std::function<void()> lockScreen;
};

enum class AfterStartUp { EndProcess, RunWhileWindowsLoaded };

// The start-up procedure: the one-copy rule, then the hand-over the argument text asks for.
AfterStartUp StartUp(core::ProcessState& state, const StartUpServices& services,
                  const StartUpContinuations& next);

// The saver password flag: "ScreenSaveUsePassword" under HKEY_CURRENT_USER
// "Control Panel\desktop", 4 bytes read as a little-endian number narrowed to 16 bits;
// 0 when the key or value is missing, too long or out of range. A line of the registry file
// meant to set it that cannot be read makes it 1, said on standard error: the lock fails closed.
int16_t ReadPasswordFlagFromRegistry();

// The start-up services of the real window system behind it.
StartUpServices PlatformStartUpServices(platform::InstanceLock& oneCopy);
}  // namespace app
