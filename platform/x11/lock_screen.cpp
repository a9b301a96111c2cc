#include "platform/x11/lock_screen.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace platform {
namespace {
constexpr unsigned long kGreen = 0x00FF00, kBlack = 0x000000;
constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

XFontStruct* Font(void* font) {
  return static_cast<XFontStruct*>(font);
}

bool CapsLockOn(Display* d) {
  unsigned state = 0;
  return XkbGetIndicatorState(d, XkbUseCoreKbd, &state) == Success && (state & 1u);
}
}  // namespace

LockScreen::~LockScreen() {
  Close();
}

bool LockScreen::Open(std::string* why) {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    if (why) *why = "no X display";
    return false;
  }
  // Xlib's own handler ends the process on any protocol error (a window of another client
  // gone while we raise above it): that would open the lock. Errors are passed over instead.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  root_ = DefaultRootWindow(display_);
  // Every window mapped, raised or resized at the top of the stack is seen, to stay above it.
  XSelectInput(display_, root_, SubstructureNotifyMask | StructureNotifyMask);
  char none[1] = {0};
  Pixmap empty = XCreateBitmapFromData(display_, root_, none, 1, 1);
  XColor black{};
  blankCursor_ = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display_, empty);
  return true;
}

bool LockScreen::Regrab() {
  if (display_ == nullptr) return false;
  // Owner events off: every key and button goes to the lock, whatever window is under them.
  int keyboard = XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  int pointer = XGrabPointer(display_, root_, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None,
                             blankCursor_, CurrentTime);
  return keyboard == GrabSuccess && pointer == GrabSuccess;
}

bool LockScreen::Grab(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!Regrab()) {
    if (std::chrono::steady_clock::now() >= end) {
      XUngrabKeyboard(display_, CurrentTime);
      XUngrabPointer(display_, CurrentTime);
      XSync(display_, False);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void LockScreen::ShowCover() {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = kBlack;
  a.cursor = blankCursor_;
  a.event_mask = SubstructureNotifyMask | ExposureMask | VisibilityChangeMask;
  const unsigned long mask = CWOverrideRedirect | CWBackPixel | CWCursor | CWEventMask;
  XWindowAttributes r{};
  XGetWindowAttributes(display_, root_, &r);
  cover_ = XCreateWindow(display_, root_, 0, 0, unsigned(r.width), unsigned(r.height), 0, CopyFromParent, InputOutput,
                         CopyFromParent, mask, &a);
  XStoreName(display_, cover_, "Tessarin lock");
  a.event_mask = ExposureMask;
  a.border_pixel = kGreen;
  prompt_ = XCreateWindow(display_, cover_, 0, 0, 1, 1, 2, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWBorderPixel | CWEventMask, &a);
  XFontStruct* font = XLoadQueryFont(display_, "-misc-fixed-medium-r-normal--20-*-*-*-*-*-iso10646-1");
  if (font == nullptr) font = XLoadQueryFont(display_, "fixed");
  font_ = font;
  gc_ = XCreateGC(display_, prompt_, 0, nullptr);
  XSetForeground(display_, gc_, kGreen);
  if (font) XSetFont(display_, gc_, font->fid);
  XMapRaised(display_, cover_);
  XSync(display_, False);
}

int LockScreen::ConnectionFd() const {
  return display_ ? ConnectionNumber(display_) : -1;
}

void LockScreen::KeepOnTop() {
  if (cover_ == 0) return;
  XRaiseWindow(display_, cover_);
  if (!promptLines_.empty()) XRaiseWindow(display_, prompt_);
}

void LockScreen::FitCoverToScreen() {
  XWindowAttributes r{};
  if (cover_ && XGetWindowAttributes(display_, root_, &r)) XMoveResizeWindow(display_, cover_, 0, 0, unsigned(r.width), unsigned(r.height));
  DrawPrompt();
}

std::vector<LockInput> LockScreen::ReadInput() {
  std::vector<LockInput> input;
  if (display_ == nullptr) return input;
  while (XPending(display_)) {
    XEvent e;
    XNextEvent(display_, &e);
    switch (e.type) {
      case KeyPress: {
        LockInput in;
        char text[64] = {0};
        KeySym sym = NoSymbol;
        int n = XLookupString(&e.xkey, text, sizeof text - 1, &sym, nullptr);
        in.capsLock = CapsLockOn(display_);
        if (sym == XK_Return || sym == XK_KP_Enter) in.kind = LockInput::Kind::Enter;
        else if (sym == XK_BackSpace) in.kind = LockInput::Kind::Backspace;
        else if (sym == XK_Escape) in.kind = LockInput::Kind::Escape;
        else if (sym == XK_Left) in.kind = LockInput::Kind::Left;
        else if (sym == XK_Right) in.kind = LockInput::Kind::Right;
        else if (n > 0 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F) {
          in.kind = LockInput::Kind::Text;
          in.text.assign(text, size_t(n));
        }
        explicit_bzero(text, sizeof text);
        input.push_back(std::move(in));
        break;
      }
      case ButtonPress: input.push_back({LockInput::Kind::Button}); break;
      case MotionNotify: {
        LockInput in{LockInput::Kind::Motion};
        in.x = e.xmotion.x_root;
        in.y = e.xmotion.y_root;
        input.push_back(in);
        break;
      }
      case MapNotify:
      case ConfigureNotify:
      case VisibilityNotify:
      case CreateNotify:
        // Anything mapped, raised or made later, on the screen or inside the cover, goes under.
        if (e.type == ConfigureNotify && e.xconfigure.window == root_) FitCoverToScreen();
        if (e.type == MapNotify && e.xmap.window == prompt_) break;
        if (e.type == ConfigureNotify && (e.xconfigure.window == cover_ || e.xconfigure.window == prompt_)) break;
        KeepOnTop();
        break;
      case UnmapNotify:
        if (e.xunmap.window == cover_) XMapRaised(display_, cover_);
        break;
      case Expose:
        if (e.xexpose.window == prompt_ && e.xexpose.count == 0) DrawPrompt();
        break;
      default: break;
    }
  }
  return input;
}

void LockScreen::ShowPrompt(const std::vector<std::string>& lines) {
  promptLines_ = lines;
  if (prompt_ == 0) return;
  if (lines.empty()) {
    XUnmapWindow(display_, prompt_);
    XFlush(display_);
    return;
  }
  XMapRaised(display_, prompt_);
  DrawPrompt();
}

void LockScreen::DrawPrompt() {
  if (prompt_ == 0 || promptLines_.empty()) return;
  XFontStruct* font = Font(font_);
  const int ascent = font ? font->ascent : 10, lineHeight = font ? font->ascent + font->descent + 4 : 14;
  int width = 0;
  for (const std::string& line : promptLines_)
    width = std::max(width, font ? XTextWidth(font, line.c_str(), int(line.size())) : int(line.size()) * 6);
  width += 40;
  const int height = lineHeight * int(promptLines_.size()) + 24;
  XWindowAttributes r{};
  XGetWindowAttributes(display_, cover_, &r);
  XMoveResizeWindow(display_, prompt_, (r.width - width) / 2, (r.height - height) / 2, unsigned(width), unsigned(height));
  XRaiseWindow(display_, prompt_);
  XClearWindow(display_, prompt_);
  int y = 12 + ascent;
  for (const std::string& line : promptLines_) {
    XDrawString(display_, prompt_, gc_, 20, y, line.c_str(), int(line.size()));
    y += lineHeight;
  }
  XFlush(display_);
}

void LockScreen::Close() {
  if (display_ == nullptr) return;
  XUngrabKeyboard(display_, CurrentTime);
  XUngrabPointer(display_, CurrentTime);
  if (cover_) XDestroyWindow(display_, cover_);
  if (font_) XFreeFont(display_, Font(font_));
  font_ = nullptr;
  if (gc_) XFreeGC(display_, gc_);
  gc_ = nullptr;
  if (blankCursor_) XFreeCursor(display_, blankCursor_);
  XSync(display_, False);
  XCloseDisplay(display_);
  display_ = nullptr;
  cover_ = prompt_ = 0;
}
}  // namespace platform
