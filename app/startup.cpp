#include "app/startup.h"

#include <cstdio>

#include <cstring>

#include "core/captions.h"
#include "core/translations.h"
#include "platform/system/debug_log.h"
#include "platform/system/registry.h"

namespace app {
namespace {
// A settings dialog of ours is open, in whatever language it speaks: its caption is the
// Japanese one or a translation of it.
bool SettingsDialogShown(const StartUpServices& services) {
  if (services.windowWithCaptionExists(core::kDialogCaption)) return true;
  for (const std::string& language : core::CarriedLanguages())
    if (services.windowWithCaptionExists(core::UiTexts(language)(core::kDialogCaption))) return true;
  return false;
}
}  // namespace

AfterStartUp StartUp(core::ProcessState& state, const StartUpServices& services,
                  const StartUpContinuations& next) {
  using namespace core;
  const std::string& argumentText = state.ArgumentText();
  std::optional<LaunchMode> mode = LaunchModeOf(argumentText);
  // Where the program locks the screen itself (Linux), a saver run with the password on is a
  // screen lock, and the lock comes first: nothing is searched or loaded before its cover and
  // grabs. No window another program makes can stop it, and an open settings dialog of ours
  // stays under it; only a second lock is refused (by the lock itself). Where the system
  // guards the saver (Windows), the run goes on and asks the system's prompt at its end.
  if (mode == LaunchMode::Saver) {
    state.session.PasswordRequired = services.readPasswordFlag();
    if (state.session.PasswordRequired != 0 && next.lockScreen) {
      next.lockScreen();
      return AfterStartUp::EndProcess;
    }
  }
  // A running display or settings dialog: no second copy starts anything.
  if (services.windowWithCaptionExists(kDisplayCaption) || SettingsDialogShown(services) ||
      !services.claimOneCopy(mode != LaunchMode::Preview))
    return AfterStartUp::EndProcess;

  if (mode == LaunchMode::Preview) {
    next.startPreview(PreviewHostWindow(argumentText));
    return AfterStartUp::RunWhileWindowsLoaded;
  }

  LoadSettings(state.settings, state.SettingsFile());

  if (mode == LaunchMode::ChangePassword) {
    uint32_t parent = PasswordDialogParent(argumentText);
    if (parent == 0) parent = services.foregroundWindow();
    services.changeSaverPassword(parent);
    return AfterStartUp::EndProcess;
  }
  if (mode == LaunchMode::Configure) {
    next.showSettingsDialogModal();
    return AfterStartUp::EndProcess;
  }
  if (!mode) return AfterStartUp::EndProcess;

  if (mode == LaunchMode::Saver) {  // the password flag was read above
    services.setSaverRunning(true);
    while (services.showCursor(false) >= 0) {
    }
  } else {
    state.session.PasswordRequired = 0;
    state.session.PasswordRequired = services.readPasswordFlag();
  }
  next.loadDisplayForm();
  return AfterStartUp::RunWhileWindowsLoaded;
}

int16_t ReadPasswordFlagFromRegistry() {
  using namespace platform;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS) {
    DebugSkip("password flag", "no registry key Control Panel\\desktop");
    return 0;
  }
  uint8_t data[4] = {0, 0, 0, 0};
  uint32_t size = 4, type = REG_DWORD;
  int16_t flag = 0;
  const int32_t status = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, &type, data, &size);
  if (status == ERROR_SUCCESS) {
    int32_t value = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                            uint32_t(data[3]) << 24);
    if (value >= -32768 && value <= 32767) flag = int16_t(value);
    else DebugSkip("password flag", "value does not fit 16 bits");
  } else if (status == ERROR_INVALID_DATA) {
    // A line meant to set the flag that cannot be read (a hand-edited registry file): the lock
    // is taken as on, never as off.
    std::fprintf(stderr, "tessarin: %s: the ScreenSaveUsePassword line cannot be read; the password lock counts as on\n",
                 RegistryFilePath().c_str());
    flag = 1;
  } else {
    DebugSkip("password flag", "no readable 4-byte value ScreenSaveUsePassword");
  }
  RegCloseKey(key);
  return flag;
}
}  // namespace app
