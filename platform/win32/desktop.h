// The window system's services the screen saver's start-up, session and dialog call on
// Windows, as the system itself provides them.
//
// Provided: FindWindow by caption; the foreground window; window rectangles; ShowCursor;
// SystemParametersInfo's saver-running flag (action 97, TRUE passed as -1); the cursor's
// position; DrawAnimatedRects with the caption animation; the file-open chooser; ShellExecute
// "open"; the saver password's change (PwdChangePasswordA of mpr) and check
// (VerifyScreenSavePwd of password.cpl), each loaded at run time from the system folder only
// (a module of that name planted beside the program is never loaded); the argument text of
// the process's command line; ending the process at once.
// Not provided: the password services where the system has none (NT-family systems guard a
// saver with their own logon screen): the change does nothing and the check says so.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/ui.h"

namespace platform::win32 {
// The primary screen in pixels, and the part of it windows may use (without the task bar).
Bounds ScreenBounds();
Bounds WorkArea();
// The virtual screen: the rectangle around every monitor, in screen coordinates (the primary
// monitor's top left corner is 0,0; others may lie left of or above it).
Bounds VirtualScreenBounds();
// The monitors of the desktop in screen coordinates, and which is the primary one (-1 when
// none says so); one monitor, the primary screen, when they cannot be listed.
struct DesktopMonitors {
  std::vector<Bounds> monitors;
  int primary = -1;
};
DesktopMonitors Monitors();
// Pixels per inch of the screen, divided by 96.
double ScreenDensity();

// A top-level window with exactly that caption; 0 when there is none.
WindowHandle FindWindowByCaption(const std::string& caption);
WindowHandle ForegroundWindow();
bool IsWindowHandle(WindowHandle window);
// The top-level window a window is part of (itself when it is one); 0 when it is no window.
WindowHandle TopLevelOf(WindowHandle window);
// The window's rectangle on the screen; nothing when it is no window.
std::optional<Bounds> WindowRectangle(WindowHandle window);

int ShowCursor(bool show);  // the new display count
void SetSaverRunning(bool running);
// The cursor's position on the screen; nothing when it cannot be read.
std::optional<std::pair<int, int>> CursorPosition();
// The caption flies from one rectangle to the other; returns when it has arrived.
void AnimateCaption(WindowHandle window, const Bounds& from, const Bounds& to);

// The file-open chooser with a 255-character name buffer and no option flags (a typed name
// need not exist); empty when cancelled or failed.
std::string ChooseFileToOpen(WindowHandle owner, const std::string& title, const std::string& filterName,
                             const std::string& patterns);
// Opens a document (a page) with the program the system has for it; false when none could.
bool OpenDocument(WindowHandle owner, const std::string& path);
// The system's warning box with that caption and text, owned by the window; returns once closed.
void ShowWarning(WindowHandle owner, const std::string& caption, const std::string& text);
// The wait cursor for the whole program while something slow runs, and back.
void ShowWaitCursor(bool waiting);

// PwdChangePasswordA("SCRSAVE", parent, 0, 0); false when the system has no such service.
bool ChangeSaverPassword(WindowHandle parent);
// VerifyScreenSavePwd(window): whether the right password was given; nothing when the
// system has no such service.
std::optional<bool> VerifySaverPassword(WindowHandle window);

// The part of a command line after the program's own path (quoted or not), from its first
// non-blank character on.
std::string ArgumentTextOf(std::wstring_view commandLine);
// The process's own command line, so.
std::string ProcessArgumentText();

// The system's timers at their finest (1 ms) while on, for a 10 ms frame timer; the default
// again when off.
void UseFineTimers(bool on);

// Ends the process at once: no further message is handled.
[[noreturn]] void EndProcessNow(int code);
}  // namespace platform::win32
