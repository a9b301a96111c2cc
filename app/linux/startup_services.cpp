// The start-up's services on X11: windows found by caption among this program's, the one-copy
// lock file, the saver flag and the cursor count of the platform layer.
#include "app/startup.h"
#include "platform/system/debug_log.h"
#include "platform/system/instance_lock.h"
#include "platform/x11/cursor.h"
#include "platform/x11/saver_flag.h"
#include "platform/x11/x11_windows.h"

namespace app {
StartUpServices PlatformStartUpServices(platform::InstanceLock& oneCopy) {
  StartUpServices s;
  s.windowWithCaptionExists = [](const std::string& caption) {
    return platform::FindProgramWindow(caption) != 0;
  };
  s.claimOneCopy = [&oneCopy](bool hold) { return oneCopy.Take(hold); };
  s.foregroundWindow = [] { return platform::GetForegroundWindow(); };
  s.changeSaverPassword = [](uint32_t) {
    // The saver password is the user's login password here; there is nothing to change.
    platform::DebugSkip("password change", "not present on this system");
  };
  s.setSaverRunning = [](bool running) { platform::SetSaverRunning(running); };
  s.showCursor = [](bool show) { return platform::ShowCursor(show); };
  s.readPasswordFlag = [] { return ReadPasswordFlagFromRegistry(); };
  return s;
}
}  // namespace app
