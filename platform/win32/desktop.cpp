/*
 * Wraps Windows desktop services behind plain types: screen and monitor rectangles, windows found
 * by caption or focus, the cursor, file choosing and opening, message boxes, screen-saver
 * passwords, command-line text, timer precision and process exit. Window handles travel as
 * integers and become HWND only here; rectangles travel as Bounds, an origin and a size, converted
 * from and to RECT edges. A failing query falls back to the primary screen or a density of 1, or
 * returns nothing.
 */
#include "platform/win32/desktop.h"

#include "platform/win32/argument_text.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/system/debug_log.h"
#include "platform/win32/system_module.h"
#include "platform/win32/windows_api.h"

#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

namespace platform::win32 {
namespace {
HWND H(WindowHandle handle) {
  return reinterpret_cast<HWND>(handle);
}

// RECT holds edges, Bounds an origin and size: left 100 and right 300 give x 100 and width 200.
Bounds BoundsOf(const RECT& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

RECT RectOf(const Bounds& b) {
  return {b.x, b.y, b.x + b.width, b.y + b.height};
}

}  // namespace

Bounds ScreenBounds() {
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

Bounds VirtualScreenBounds() {
  const Bounds all{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                   GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // The primary screen stands in when the virtual screen's size is not positive.
  return all.width > 0 && all.height > 0 ? all : ScreenBounds();
}

DesktopMonitors Monitors() {
  DesktopMonitors found;
  // A lambda without captures converts to the callback pointer EnumDisplayMonitors needs; the list
  // travels through the LPARAM.
  auto add = [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
    auto* list = reinterpret_cast<DesktopMonitors*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A monitor whose information cannot be read is skipped, and the listing goes on.
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    // primary takes the index this monitor is about to get.
    if (info.dwFlags & MONITORINFOF_PRIMARY) list->primary = int(list->monitors.size());
    list->monitors.push_back(BoundsOf(info.rcMonitor));
    return TRUE;
  };
  if (!EnumDisplayMonitors(nullptr, nullptr, add, reinterpret_cast<LPARAM>(&found)) || found.monitors.empty()) {
    platform::DebugSkip("monitors", "the monitors cannot be listed; the primary screen stands for them");
    // One monitor, the primary screen, at index 0.
    return {{ScreenBounds()}, 0};
  }
  return found;
}

Bounds WorkArea() {
  RECT r{};
  // The work area leaves out the taskbar; on failure the whole primary screen is used.
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return ScreenBounds();
  return BoundsOf(r);
}

double ScreenDensity() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  // LOGPIXELSY of 120 gives 1.25; without a screen DC, 96 gives 1.0.
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

WindowHandle FindWindowByCaption(const std::string& caption) {
  return reinterpret_cast<WindowHandle>(FindWindowW(nullptr, Wide(caption).c_str()));
}

WindowHandle ForegroundWindow() {
  return reinterpret_cast<WindowHandle>(GetForegroundWindow());
}

bool IsWindowHandle(WindowHandle window) {
  // Zero is refused before the system is asked.
  return window != 0 && IsWindow(H(window));
}

WindowHandle TopLevelOf(WindowHandle window) {
  if (!IsWindowHandle(window)) return 0;
  // GA_ROOT climbs past child windows to the top-level window.
  return WindowHandle(GetAncestor(H(window), GA_ROOT));
}

std::optional<Bounds> WindowRectangle(WindowHandle window) {
  RECT r{};
  if (!IsWindowHandle(window) || !GetWindowRect(H(window), &r)) return std::nullopt;
  return BoundsOf(r);
}

int ShowCursor(bool show) {
  return ::ShowCursor(show ? TRUE : FALSE);
}

void SetSaverRunning(bool running) {
  // TRUE is passed with every bit set; the previous state lands in a variable of no further use.
  UINT previous = 0;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? UINT(-1) : 0, &previous, 0);
}

std::optional<std::pair<int, int>> CursorPosition() {
  POINT p{};
  if (!GetCursorPos(&p)) return std::nullopt;
  return std::make_pair(int(p.x), int(p.y));
}

void AnimateCaption(WindowHandle window, const Bounds& from, const Bounds& to) {
  const RECT start = RectOf(from), end = RectOf(to);
  DrawAnimatedRects(H(window), IDANI_CAPTION, &start, &end);
}

std::string ChooseFileToOpen(WindowHandle owner, const std::string& title, const std::string& filterName,
                             const std::string& patterns) {
  // The filter: description, NUL, patterns, NUL, and the list's closing NUL.
  std::wstring filter = Wide(filterName);
  filter.push_back(L'\0');
  filter += Wide(patterns);
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  const std::wstring caption = Wide(title);
  // Room for the longest path Windows has (32767 characters): a longer chosen path than the
  // classic 255 is kept, not refused.
  std::vector<wchar_t> file(32768, L'\0'), fileTitle(32768, L'\0');
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = H(owner);
  request.hInstance = GetModuleHandleW(nullptr);
  request.lpstrFilter = filter.c_str();
  request.lpstrFile = file.data();
  request.nMaxFile = DWORD(file.size());
  request.lpstrFileTitle = fileTitle.data();
  request.nMaxFileTitle = DWORD(fileTitle.size());
  request.lpstrTitle = caption.c_str();
  request.Flags = 0;
  // A cancelled dialog leaves extended error 0 and is not logged; either way the result is an
  // empty path.
  if (!GetOpenFileNameW(&request)) {
    if (const DWORD error = CommDlgExtendedError(); error != 0)
      platform::DebugSkip("file chooser", "GetOpenFileName failed: " + std::to_string(error));
    return {};
  }
  // Only the full path is returned; the title buffer is not read.
  return Utf8(file.data());
}

bool OpenDocument(WindowHandle owner, const std::string& path) {
  const auto result = reinterpret_cast<intptr_t>(
      ShellExecuteW(H(owner), L"open", Wide(path).c_str(), L"", L"", SW_SHOWNORMAL));
  return result > 32;  // the system's way of saying it opened
}

void ShowWarning(WindowHandle owner, const std::string& caption, const std::string& text) {
  MessageBoxW(H(owner), Wide(text).c_str(), Wide(caption).c_str(), MB_OK | MB_ICONWARNING);
}

void ShowWaitCursor(bool waiting) {
  ::SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(waiting ? IDC_WAIT : IDC_ARROW)));
}

bool ChangeSaverPassword(WindowHandle parent) {
  using Change = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);
  // Looked up once per process; when the entry cannot be found, every call gives false.
  static const Change change = SystemEntry<Change>(L"mpr.dll", "PwdChangePasswordA");
  if (change == nullptr) return false;
  change("SCRSAVE", H(parent), 0, 0);  // its result is not looked at
  return true;
}

std::optional<bool> VerifySaverPassword(WindowHandle window) {
  using Verify = BOOL(WINAPI*)(HWND);
  static const Verify verify = SystemEntry<Verify>(L"password.cpl", "VerifyScreenSavePwd");
  // No answer at all when the entry cannot be found, as distinct from a failed verification.
  if (verify == nullptr) return std::nullopt;
  return verify(H(window)) != FALSE;
}

std::string ArgumentTextOf(std::wstring_view line) {
  // The part of the line ArgumentPartOf picks, converted to UTF-8.
  return Utf8(ArgumentPartOf(line));
}

std::string ProcessArgumentText() {
  return ArgumentTextOf(GetCommandLineW());
}

void UseFineTimers(bool on) {
  // Remembers the current setting, so timeBeginPeriod and timeEndPeriod stay paired and a repeated
  // request for the same setting does nothing.
  static bool fine = false;
  if (on == fine) return;
  fine = on;
  if (on) timeBeginPeriod(1);
  else timeEndPeriod(1);
}

void EndProcessNow(int code) {
  // Every C stream is flushed before the process ends at once.
  std::fflush(nullptr);
  ExitProcess(UINT(code));
}
}  // namespace platform::win32
