// Windows of the X display, reached by caption or by id.
//
// Provided: FindWindowA by exact caption (no class name): the root's
// _NET_CLIENT_LIST and a walk of the whole window tree, since a window manager
// puts clients inside its frames and override-redirect windows are in no list;
// captions read from _NET_WM_NAME (UTF-8), else WM_NAME decoded. No display: 0.
// GetForegroundWindow from _NET_ACTIVE_WINDOW, else the input focus.
// GetWindowRect from the X server (a foreign window's size is known only there).
// Not provided: class names, child-window search order, message queues.
#pragma once
#include <cstdint>
#include <string>

namespace platform {
using HWND = uint32_t;  // an X window id; 0 is none

struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

HWND FindWindowA(const std::string& captionUtf8);
// A window with that caption that a running copy of this program made (a terminal that
// sets its title to the caption does not count).
HWND FindProgramWindow(const std::string& captionUtf8);
HWND GetForegroundWindow();
// False (and an all-zero rectangle) when the id names no window.
bool GetWindowRect(HWND window, RECT* rect);
bool IsWindow(HWND window);
// The same answer in one round trip on Qt's own connection, cheap enough to ask before every
// frame drawn into another program's window: drawing on a window that has gone makes the GL
// driver size its buffers from a failed query, which can take seconds per frame.
bool WindowExists(HWND window);
// The root window of the display's default screen; 0 without a display.
HWND ScreenRootWindow();
// True when the X display can be opened.
bool DisplayAvailable();

// While one of these lives, the queries above share one connection, opened at the first query
// and closed with this object, instead of opening and closing one each. A connection costs a
// round of authentication, and on a server with no other client every close makes the server
// reset, which the next connection then waits for (about 50 ms on Xvfb).
class SharedDisplayConnection {
 public:
  SharedDisplayConnection();
  ~SharedDisplayConnection();
  SharedDisplayConnection(const SharedDisplayConnection&) = delete;
  SharedDisplayConnection& operator=(const SharedDisplayConnection&) = delete;
  void* Get();  // the open connection (an Xlib Display), or null when none can be opened

 private:
  void* display_ = nullptr;
};
}  // namespace platform

namespace platform {
// Gives the keyboard focus to a window of ours that bypasses the window manager.
void TakeKeyboardFocus(HWND window);
// Sets WM_NAME as window managers and older tools read it (Latin-1, or compound text for
// other scripts), whatever the program's locale; Qt writes the UTF-8 bytes there as Latin-1
// when the locale is not UTF-8 (LANG unset). _NET_WM_NAME is left as it is.
void SetLegacyWindowName(HWND window, const std::string& utf8);
// Has the X server itself fill the window black wherever nothing is drawn over it.
void PaintBackgroundBlack(HWND window);
}  // namespace platform
