/*
 * Win32-named window helpers built on Xlib. Each lookup opens its own connection and closes it on
 * return, unless a SharedDisplayConnection is alive, whose connection is borrowed and left open.
 * ErrorTrap swaps in a counting error handler, so a window vanishing mid-query makes a call fail
 * instead of ending the process. Windows are found by caption, first among _NET_CLIENT_LIST and
 * then by a walk of the window tree. A separate connection that stays open serves focus, name and
 * background changes, and WindowExists prefers Qt's xcb connection.
 */
#include "platform/x11/x11_windows.h"

// Qt first: Xlib's macros (Bool, Status) would break its headers.
#include "platform/x11/qt_connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <clocale>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// The shared connection of the living SharedDisplayConnection, if any.
SharedDisplayConnection* shared = nullptr;

// Closes the connection only when the query opened it for itself.
struct DisplayCloser {
  // Defaults to owning, so a connection opened by XOpenDisplay is closed with its pointer.
  bool owned = true;
  void operator()(Display* d) const {
    if (owned) XCloseDisplay(d);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Xlib reports a vanished window through an asynchronous error; count instead of exiting.
int errorsSeen = 0;
// Returning 0 lets Xlib carry on; the counter is shared by every trap and reset by each trap's
// constructor.
int CountError(Display*, XErrorEvent*) {
  ++errorsSeen;
  return 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* d) : display_(d) {
    // Syncing first lets errors of earlier requests reach the old handler instead of being counted
    // here.
    XSync(display_, False);
    errorsSeen = 0;
    previous_ = XSetErrorHandler(CountError);
  }
  ~ErrorTrap() {
    // Syncing before restoring counts errors of requests made under the trap rather than passing
    // them to the previous handler.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  bool Failed() {
    // Errors arrive asynchronously; the sync makes every earlier request's error counted before
    // the test, which covers everything since the trap was made.
    XSync(display_, False);
    return errorsSeen != 0;
  }

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

DisplayPtr OpenDisplay() {
  // The shared connection is borrowed and left open when the pointer is dropped.
  if (shared != nullptr) return DisplayPtr(static_cast<Display*>(shared->Get()), DisplayCloser{false});
  return DisplayPtr(XOpenDisplay(nullptr));
}

std::string Caption(Display* d, Window w) {
  Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for up to 1024 32-bit units of _NET_WM_NAME and uses it only when typed UTF8_STRING;
  // otherwise WM_NAME is converted to UTF-8, or used as raw bytes when conversion fails outright.
  if (XGetWindowProperty(d, w, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    std::string s(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (type == utf8) return s;
  }
  XTextProperty prop{};
  std::string result;
  if (XGetWMName(d, w, &prop) != 0 && prop.value != nullptr) {
    char** list = nullptr;
    int n = 0;
    // A positive result counts characters that could not be converted, so a partly converted name
    // is still used.
    if (Xutf8TextPropertyToTextList(d, &prop, &list, &n) >= Success && list != nullptr) {
      if (n > 0 && list[0] != nullptr) result = list[0];
      XFreeStringList(list);
    } else {
      result.assign(reinterpret_cast<char*>(prop.value), prop.nitems);
    }
    XFree(prop.value);
  }
  return result;
}

std::vector<Window> ClientList(Display* d) {
  std::vector<Window> out;
  Atom list = XInternAtom(d, "_NET_CLIENT_LIST", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Up to 65536 entries of the root window's client list.
  if (XGetWindowProperty(d, DefaultRootWindow(d), list, 0, 65536, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib returns format-32 items as unsigned long whatever its size, so they are read that way.
    if (format == 32) {
      auto* ids = reinterpret_cast<unsigned long*>(data);
      out.assign(ids, ids + count);
    }
    XFree(data);
  }
  return out;
}

using WindowTest = std::function<bool(Display*, Window)>;

Window SearchTree(Display* d, Window w, const WindowTest& wanted, int depth) {
  // The depth cap bounds the recursion on a deep tree.
  if (depth > 64) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  // A window that cannot be queried, such as one just destroyed, yields no match.
  if (XQueryTree(d, w, &root, &parent, &children, &n) == 0) return 0;
  std::vector<Window> kids(children, children + n);
  if (children != nullptr) XFree(children);
  // Every child is tested before any is searched, so a matching direct child wins over deeper
  // windows under this node.
  for (Window c : kids)
    if (wanted(d, c)) return c;
  for (Window c : kids)
    if (Window found = SearchTree(d, c, wanted, depth + 1)) return found;
  return 0;
}

HWND FindWindowWhere(const WindowTest& wanted) {
  DisplayPtr d = OpenDisplay();
  if (!d) return 0;
  // The trap lasts the whole search, so a window vanishing between listing and reading gives an
  // empty caption instead of ending the process.
  ErrorTrap trap(d.get());
  for (Window w : ClientList(d.get()))
    if (wanted(d.get(), w)) return HWND(w);
  // The tree is searched only when no managed client matches.
  return HWND(SearchTree(d.get(), DefaultRootWindow(d.get()), wanted, 0));
}

// The window's process, from _NET_WM_PID (which Qt sets, and a terminal's printed title
// cannot), runs this same program file.
bool MadeByThisProgram(Display* d, Window w) {
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
    return false;
  // Only one format-32 item is read, as long like other format-32 data.
  long pid = (data && count == 1 && format == 32) ? *reinterpret_cast<long*>(data) : 0;
  if (data) XFree(data);
  if (pid <= 0) return false;
  struct stat ours {}, theirs {};
  // Device and inode of the two executables are compared, so the same file reached by different
  // paths matches; a process whose entry cannot be read does not.
  return stat("/proc/self/exe", &ours) == 0 && stat(("/proc/" + std::to_string(pid) + "/exe").c_str(), &theirs) == 0 &&
         ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino;
}
}  // namespace

HWND FindWindowA(const std::string& caption) {
  return FindWindowWhere([&](Display* d, Window w) { return Caption(d, w) == caption; });
}

HWND FindProgramWindow(const std::string& caption) {
  return FindWindowWhere([&](Display* d, Window w) { return Caption(d, w) == caption && MadeByThisProgram(d, w); });
}

HWND ScreenRootWindow() {
  DisplayPtr d = OpenDisplay();
  return d ? HWND(DefaultRootWindow(d.get())) : 0;
}

HWND GetForegroundWindow() {
  DisplayPtr d = OpenDisplay();
  if (!d) return 0;
  ErrorTrap trap(d.get());
  Atom active = XInternAtom(d.get(), "_NET_ACTIVE_WINDOW", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  HWND result = 0;
  if (XGetWindowProperty(d.get(), DefaultRootWindow(d.get()), active, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // _NET_ACTIVE_WINDOW may hold 0 when nothing is active; the input focus is then asked instead.
    if (count == 1 && format == 32) result = HWND(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  if (result == 0) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d.get(), &focus, &revert);
    // Values above PointerRoot (None is 0, PointerRoot 1) are real windows.
    if (focus > PointerRoot) result = HWND(focus);
  }
  return result;
}

bool GetWindowRect(HWND window, RECT* rect) {
  // The rectangle is zeroed first, so a failure leaves it empty.
  if (rect != nullptr) *rect = RECT{};
  if (window == 0) return false;
  DisplayPtr d = OpenDisplay();
  if (!d) return false;
  ErrorTrap trap(d.get());
  Window root = 0, child = 0;
  int x = 0, y = 0, rx = 0, ry = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(d.get(), window, &root, &x, &y, &w, &h, &border, &depth) == 0 || trap.Failed())
    return false;
  // The geometry's x and y are relative to the parent; translating the window's origin to the root
  // gives its screen position: a window at 10,20 inside a frame at 100,50 gives the rectangle from
  // 110,70 to 110+w,70+h.
  if (XTranslateCoordinates(d.get(), window, root, 0, 0, &rx, &ry, &child) == 0 || trap.Failed())
    return false;
  if (rect != nullptr) *rect = RECT{rx, ry, rx + int32_t(w), ry + int32_t(h)};
  return true;
}

bool DisplayAvailable() {
  // Opens (or borrows) a connection and, when it owns it, closes it again at once.
  return OpenDisplay() != nullptr;
}

SharedDisplayConnection::SharedDisplayConnection() {
  // The most recently made connection is the one lookups borrow; the destructor clears the pointer
  // only if it still names this one.
  shared = this;
}

SharedDisplayConnection::~SharedDisplayConnection() {
  if (shared == this) shared = nullptr;
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

void* SharedDisplayConnection::Get() {
  // Opened on first use and kept until destruction; a failed open is tried again on the next call.
  if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
  return display_;
}

bool IsWindow(HWND window) {
  // A null rectangle makes this a pure existence test.
  return GetWindowRect(window, nullptr);
}

bool WindowExists(HWND window) {
  if (window == 0) return false;
  xcb_connection_t* c = QtXcbConnection();
  if (c == nullptr) return IsWindow(window);
  // A checked request: an error comes back with the reply, not as an event for Qt.
  xcb_generic_error_t* error = nullptr;
  // A checked request returns the error through the out-parameter; either pointer may be null, and
  // both are freed.
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error);
  const bool exists = geometry != nullptr;
  std::free(geometry);
  std::free(error);
  return exists;
}
}  // namespace platform

namespace platform {
namespace {
// One connection kept open: grabs on it last until released, and a window's attributes are set
// without a connection's setup each time.
Display* GrabDisplay() {
  // Opened once on first call and never closed; if the open fails, the null is kept and every
  // later call does nothing.
  static Display* d = XOpenDisplay(nullptr);
  return d;
}
}  // namespace

void TakeKeyboardFocus(HWND window) {
  Display* d = GrabDisplay();
  if (!d || window == 0) return;
  ErrorTrap trap(d);
  // RevertToParent hands focus to the parent when the window becomes unviewable.
  XSetInputFocus(d, window, RevertToParent, CurrentTime);
  XFlush(d);
}

void SetLegacyWindowName(HWND window, const std::string& utf8) {
  Display* d = GrabDisplay();
  if (!d || window == 0) return;
  // The conversion follows Xlib's locale: read in one that knows every script, then put back.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  char* list[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty name{};
  // XStdICCTextStyle produces STRING when every character fits Latin-1, else COMPOUND_TEXT.
  if (Xutf8TextListToTextProperty(d, list, 1, XStdICCTextStyle, &name) == Success) {
    ErrorTrap trap(d);
    XSetWMName(d, window, &name);
    XFree(name.value);
  }
  std::setlocale(LC_CTYPE, before.c_str());
}

void PaintBackgroundBlack(HWND window) {
  Display* d = GrabDisplay();
  if (!d || window == 0) return;
  ErrorTrap trap(d);
  // The default screen's black pixel becomes the background, and XClearWindow repaints with it at
  // once.
  XSetWindowBackground(d, window, BlackPixel(d, DefaultScreen(d)));
  XClearWindow(d, window);
  XFlush(d);
}
}  // namespace platform
