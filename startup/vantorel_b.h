// The start-up module: the process-wide records and the entry procedure Main.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "startup/launch_mode.h"
#include "startup/settings.h"

namespace startup {

inline constexpr const char* kDisplayCaption = "Vantorel_Main";
inline constexpr const char* kDialogCaption = "Tessarinの設定";

// The window-system services Main calls, so that its order of steps can be checked
// without a display.
struct MainServices {
  std::function<bool(const std::string& caption)> windowWithCaptionExists;
  std::function<uint32_t()> foregroundWindow;
  std::function<void(uint32_t parent)> changeSaverPassword;
  std::function<void(bool running)> setSaverRunning;
  std::function<int(bool show)> showCursor;
  std::function<int16_t()> readPasswordFlag;
};

// Where Main hands over: the preview window, the settings dialog, the display form.
struct MainContinuations {
  std::function<void(uint32_t host)> startPreview;
  std::function<void()> showSettingsDialogModal;
  std::function<void()> loadDisplayForm;
};

enum class AfterMain { EndProcess, RunWhileWindowsLoaded };

// The module-level state of the program: settings, session record, and where it lives.
class Vantorel_B {
 public:
  Vantorel_B(std::string programFolder, std::string argumentText)
      : programFolder_(std::move(programFolder)), argumentText_(std::move(argumentText)) {}

  AfterMain Main(const MainServices& services, const MainContinuations& next);

  Settings settings;
  SessionState session;

  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& ArgumentText() const { return argumentText_; }
  std::string SettingsFile() const { return SettingsFilePath(programFolder_); }
  // The mode is not stored: it is read from the argument text whenever needed.
  bool IsSaverMode() const { return ModeLetter(argumentText_) == 'S'; }
  bool IsTestMode() const { return argumentText_.empty(); }

 private:
  std::string programFolder_;
  std::string argumentText_;
};

// The saver password flag: "ScreenSaveUsePassword" under HKEY_CURRENT_USER
// "Control Panel\desktop", 4 bytes read as a little-endian number narrowed to 16 bits;
// 0 when the key or value is missing, unreadable, too long or out of range.
int16_t ReadPasswordFlagFromRegistry();

// Main with the real window system behind it.
MainServices PlatformMainServices();
}  // namespace startup
