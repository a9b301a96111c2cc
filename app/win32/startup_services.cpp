// The start-up's services on Windows: the system's own window lookup by caption, saver flag,
// cursor count and password change; a named mutex backs the caption rule against two copies
// started in the same instant.
#include "app/startup.h"
#include "platform/system/debug_log.h"
#include "platform/system/instance_lock.h"
#include "platform/win32/desktop.h"

namespace app {
StartUpServices PlatformStartUpServices(platform::InstanceLock& oneCopy) {
  StartUpServices s;
  s.windowWithCaptionExists = [](const std::string& caption) {
    return platform::win32::FindWindowByCaption(caption) != 0;
  };
  s.claimOneCopy = [&oneCopy](bool hold) { return oneCopy.Take(hold); };
  s.foregroundWindow = [] { return uint32_t(platform::win32::ForegroundWindow()); };
  s.changeSaverPassword = [](uint32_t parent) {
    if (!platform::win32::ChangeSaverPassword(platform::win32::WindowHandle(intptr_t(int32_t(parent)))))
      platform::DebugSkip("password change", "PwdChangePasswordA is not present on this system");
  };
  s.setSaverRunning = [](bool running) { platform::win32::SetSaverRunning(running); };
  s.showCursor = [](bool show) { return platform::win32::ShowCursor(show); };
  s.readPasswordFlag = [] { return ReadPasswordFlagFromRegistry(); };
  return s;
}
}  // namespace app
