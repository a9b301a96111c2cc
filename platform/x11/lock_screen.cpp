#include "platform/x11/lock_screen.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>

#include "platform/x11/prompt_font.h"
#include "platform/x11/server_monitors.h"

namespace platform {
namespace {
constexpr uint32_t kGreen = 0x00FF00, kDimGreen = 0x00C000, kAmber = 0xFFC040, kRed = 0xFF5050;
constexpr long kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;
constexpr long kCoverEvents = StructureNotifyMask | SubstructureNotifyMask | VisibilityChangeMask;
constexpr double kPromptPoints = 13;  // the prompt's text size at the screen's density
constexpr const char* kCoverName = "Tessarin lock";

struct Cover {
  int screen = 0;
  Window root = 0, parent = 0, window = 0, prompt = 0;
  int width = 0, height = 0;
};

// The place of one channel of a TrueColor pixel.
struct Channel {
  unsigned long mask = 0;
  int shift = 0, bits = 0;
  explicit Channel(unsigned long m) : mask(m) {
    while (m && !(m & 1)) m >>= 1, ++shift;
    while (m & 1) m >>= 1, ++bits;
  }
  unsigned long Of(unsigned value8) const {
    return bits == 0 ? 0 : (((unsigned long)value8 * ((1ul << bits) - 1) / 255) << shift) & mask;
  }
};

// The pixel values of the prompt's colours on one screen: made from the channels of a
// TrueColor (or DirectColor) visual; on any other (an 8-bit PseudoColor screen, a grey one)
// each colour is allocated in the screen's colormap at a few brightnesses, for the letters'
// edges, and where the colormap is full the nearest of black and white stands in.
class PromptColours {
 public:
  PromptColours(Display* d, int screen)
      : d_(d), screen_(screen), visual_(DefaultVisual(d, screen)),
        trueColour_(visual_->c_class == TrueColor || visual_->c_class == DirectColor),
        red_(visual_->red_mask), green_(visual_->green_mask), blue_(visual_->blue_mask) {}
  ~PromptColours() {
    if (!allocated_.empty())
      XFreeColors(d_, DefaultColormap(d_, screen_), allocated_.data(), int(allocated_.size()), 0);
  }
  PromptColours(const PromptColours&) = delete;
  PromptColours& operator=(const PromptColours&) = delete;

  unsigned long Black() const { return trueColour_ ? 0 : BlackPixel(d_, screen_); }

  // The colour rgb at that coverage (0 to 255) over black.
  unsigned long Of(uint32_t rgb, unsigned alpha) {
    if (trueColour_)
      return red_.Of(((rgb >> 16) & 0xFF) * alpha / 255) | green_.Of(((rgb >> 8) & 0xFF) * alpha / 255) |
             blue_.Of((rgb & 0xFF) * alpha / 255);
    const unsigned level = (alpha * kLevels + 127) / 255;
    if (level == 0) return Black();
    const uint64_t key = uint64_t(rgb) << 8 | level;
    if (auto it = pixels_.find(key); it != pixels_.end()) return it->second;
    XColor c{};
    auto channel = [&](int shift) { return static_cast<unsigned short>(((rgb >> shift) & 0xFF) * level / kLevels * 257); };
    c.red = channel(16), c.green = channel(8), c.blue = channel(0);
    unsigned long pixel;
    if (XAllocColor(d_, DefaultColormap(d_, screen_), &c)) {
      pixel = c.pixel;
      allocated_.push_back(pixel);
    } else {
      pixel = unsigned(c.red) + c.green + c.blue > 3 * 32768 ? WhitePixel(d_, screen_) : BlackPixel(d_, screen_);
    }
    return pixels_[key] = pixel;
  }

 private:
  static constexpr unsigned kLevels = 4;
  Display* d_;
  int screen_;
  Visual* visual_;
  bool trueColour_;
  Channel red_, green_, blue_;
  std::map<uint64_t, unsigned long> pixels_;
  std::vector<unsigned long> allocated_;
};

double DensityFromResources(Display* d) {
  // The density the desktop asked for (what Qt and GTK follow), when it set one.
  const char* resources = XResourceManagerString(d);
  if (resources == nullptr) return 0;
  const char* at = std::strstr(resources, "Xft.dpi:");
  if (at == nullptr) return 0;
  at += std::strlen("Xft.dpi:");
  while (*at == ' ' || *at == '\t') ++at;
  double dpi = 0;
  std::from_chars(at, at + std::strlen(at), dpi);
  return dpi >= 48 && dpi <= 960 ? dpi : 0;
}
}  // namespace

struct LockScreen::State {
  Display* d = nullptr;
  std::vector<Cover> covers;
  Cursor blank = 0;
  bool composite = false;
  int shapeEventBase = -1;
  int xkbEventBase = -1;
  bool keyboardChanged = false;
  XIM im = nullptr;
  XIC ic = nullptr;
  PromptFont font;
  bool haveFont = false;
  XFontStruct* coreFont = nullptr;  // when no font file can be read
  std::vector<PromptLine> lines;
  XImage* promptImage = nullptr;
  Cover* promptCover = nullptr;
  std::map<int, std::unique_ptr<PromptColours>> colours;  // by screen

  PromptColours& ColoursOf(int screen) {
    std::unique_ptr<PromptColours>& c = colours[screen];
    if (!c) c = std::make_unique<PromptColours>(d, screen);
    return *c;
  }

  Window DefaultRoot() const { return DefaultRootWindow(d); }
  Cover* CoverOf(Window w) {
    for (Cover& c : covers)
      if (c.window == w) return &c;
    return nullptr;
  }
  Cover* CoverWithParent(Window parent) {
    for (Cover& c : covers)
      if (c.parent == parent) return &c;
    return nullptr;
  }
  Cover* CoverOnRoot(Window root) {
    for (Cover& c : covers)
      if (c.root == root) return &c;
    return nullptr;
  }
  void MakeCover(Cover& c);
  void Raise(Cover& c) {
    XRaiseWindow(d, c.window);
    if (promptCover == &c && c.prompt && !lines.empty()) XRaiseWindow(d, c.prompt);
  }
  void FollowScreenSize(Cover& c);
  void HandleStructure(const XEvent& e);
  void DrawPrompt();
  void PaintPrompt();
  void DropPromptImage() {
    if (promptImage) XDestroyImage(promptImage);
    promptImage = nullptr;
  }
};

void LockScreen::State::MakeCover(Cover& c) {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = ColoursOf(c.screen).Black();
  a.cursor = blank;
  a.event_mask = kCoverEvents;
  c.window = XCreateWindow(d, c.parent, 0, 0, unsigned(c.width), unsigned(c.height), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor | CWEventMask, &a);
  c.prompt = 0;
  XStoreName(d, c.window, kCoverName);
  const long bypass = 1;  // a compositor leaves it alone
  XChangeProperty(d, c.window, XInternAtom(d, "_NET_WM_BYPASS_COMPOSITOR", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&bypass), 1);
  if (shapeEventBase >= 0) XShapeSelectInput(d, c.window, ShapeNotifyMask);
  XMapRaised(d, c.window);
}

void LockScreen::State::FollowScreenSize(Cover& c) {
  XWindowAttributes r{};
  if (!XGetWindowAttributes(d, c.root, &r)) return;
  c.width = r.width;
  c.height = r.height;
  XMoveResizeWindow(d, c.window, 0, 0, unsigned(c.width), unsigned(c.height));
  if (promptCover == &c) DrawPrompt();  // the monitors may have moved
}

// Each change another client makes to a cover is undone by the one request that undoes it:
// that request changes only what was changed, so undoing never sets off another round.
void LockScreen::State::HandleStructure(const XEvent& e) {
  switch (e.type) {
    case ConfigureNotify: {
      const XConfigureEvent& ev = e.xconfigure;
      if (Cover* root = CoverOnRoot(ev.window); root && ev.window == root->root) {
        FollowScreenSize(*root);
      } else if (Cover* c = CoverOf(ev.window)) {
        if (ev.x != 0 || ev.y != 0 || ev.width != c->width || ev.height != c->height || ev.border_width != 0) {
          XSetWindowBorderWidth(d, c->window, 0);
          XMoveResizeWindow(d, c->window, 0, 0, unsigned(c->width), unsigned(c->height));
        }
      } else if (Cover* sibling = CoverWithParent(ev.event)) {
        Raise(*sibling);  // something moved or restacked beside the cover
      }
      break;
    }
    case MapNotify:
    case CreateNotify: {
      const Window parent = e.type == MapNotify ? e.xmap.event : e.xcreatewindow.parent;
      const Window window = e.type == MapNotify ? e.xmap.window : e.xcreatewindow.window;
      if (Cover* c = CoverWithParent(parent); c && window != c->window) Raise(*c);
      if (Cover* c = CoverOf(parent); c && window != c->prompt && c->prompt && !lines.empty())
        XRaiseWindow(d, c->prompt);  // the scene's window comes under the prompt
      break;
    }
    case ReparentNotify: {
      const XReparentEvent& ev = e.xreparent;
      if (Cover* c = CoverOf(ev.window); c && ev.parent != c->parent) {
        XReparentWindow(d, c->window, c->parent, 0, 0);
        XMapRaised(d, c->window);
      } else if (Cover* c = CoverWithParent(ev.parent); c && ev.window != c->window) Raise(*c);
      break;
    }
    case UnmapNotify: {
      if (Cover* c = CoverOf(e.xunmap.window)) {
        XMapRaised(d, c->window);  // nothing when it is mapped again already (after a reparent)
      } else if (e.xunmap.window == e.xunmap.event && composite) {
        for (Cover& c : covers)
          if (c.parent == e.xunmap.window) XMapWindow(d, c.parent);  // the overlay itself
      }
      break;
    }
    case DestroyNotify: {
      Cover* c = CoverOf(e.xdestroywindow.window);
      if (c == nullptr || e.xdestroywindow.event != c->window) {
        if (Cover* owner = CoverOf(e.xdestroywindow.event); owner && e.xdestroywindow.window == owner->prompt) {
          owner->prompt = 0;
          DrawPrompt();
        }
        break;
      }
      // Destroyed by another client: a new cover at once; the scene is drawn anew in it.
      MakeCover(*c);
      if (promptCover == c) DrawPrompt();
      break;
    }
    case VisibilityNotify:
      if (Cover* c = CoverOf(e.xvisibility.window); c && e.xvisibility.state != VisibilityUnobscured) Raise(*c);
      break;
    default:
      if (shapeEventBase >= 0 && e.type == shapeEventBase + ShapeNotify) {
        const auto& ev = reinterpret_cast<const XShapeEvent&>(e);
        if (Cover* c = CoverOf(ev.window); c && ev.shaped) XShapeCombineMask(d, c->window, ev.kind, 0, 0, None, ShapeSet);
      }
      break;
  }
}

void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0 || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C.UTF-8");
}

LockScreen::LockScreen() : s_(std::make_unique<State>()) {}

LockScreen::~LockScreen() {
  Close();
}

bool LockScreen::Open(std::string* why) {
  State& s = *s_;
  // Xlib's own input method only (dead keys and Compose from the locale's tables): an input
  // method server is another client that would see the password and could stall the lock.
  XSetLocaleModifiers("@im=none");
  s.d = XOpenDisplay(nullptr);
  if (s.d == nullptr) {
    if (why) *why = "no X display";
    return false;
  }
  // Xlib's own handler ends the process on any protocol error (a window of another client
  // gone while we raise above it): that would open the lock. Errors are passed over instead.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Display* d = s.d;
  int event = 0, error = 0, major = 0, minor = 0;
  s.composite = XCompositeQueryExtension(d, &event, &error) && XCompositeQueryVersion(d, &major, &minor) &&
                (major > 0 || minor >= 3);
  if (XShapeQueryExtension(d, &event, &error)) s.shapeEventBase = event;
  int opcode = 0, xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
  if (XkbQueryExtension(d, &opcode, &event, &error, &xkbMajor, &xkbMinor)) {
    // A layout switched or Caps Lock pressed is shown at once, not with the next key.
    s.xkbEventBase = event;
    const unsigned long what = XkbGroupStateMask | XkbModifierLockMask;
    XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, what, what);
  }
  char none[1] = {0};
  Pixmap empty = XCreateBitmapFromData(d, s.DefaultRoot(), none, 1, 1);
  XColor black{};
  s.blank = XCreatePixmapCursor(d, empty, empty, &black, &black, 0, 0);
  XFreePixmap(d, empty);
  for (int screen = 0; screen < ScreenCount(d); ++screen) {
    // Every window mapped, raised or resized is seen, to stay above it; a grab lost is told
    // on the default root window.
    long mask = SubstructureNotifyMask | StructureNotifyMask;
    if (screen == DefaultScreen(d)) mask |= FocusChangeMask;
    XSelectInput(d, RootWindow(d, screen), mask);
  }
  return true;
}

void LockScreen::PrepareInput() {
  State& s = *s_;
  if (s.d == nullptr) return;
  // Keys that come meanwhile wait in the queue: they are read with the input method.
  s.im = XOpenIM(s.d, nullptr, nullptr, nullptr);
  if (s.im) {
    for (long style : {XIMPreeditNothing | XIMStatusNothing, XIMPreeditNothing | XIMStatusNone,
                       XIMPreeditNone | XIMStatusNothing, XIMPreeditNone | XIMStatusNone}) {
      s.ic = XCreateIC(s.im, XNInputStyle, style, XNClientWindow, s.DefaultRoot(), XNFocusWindow, s.DefaultRoot(), nullptr);
      if (s.ic) break;
    }
    if (s.ic) XSetICFocus(s.ic);
  }
  s.haveFont = s.font.Load();
  if (!s.haveFont) s.coreFont = XLoadQueryFont(s.d, "fixed");
}

bool LockScreen::Regrab() {
  State& s = *s_;
  if (s.d == nullptr) return false;
  // Owner events off: every key and button goes to the lock, whatever window is under them.
  const int keyboard = XGrabKeyboard(s.d, s.DefaultRoot(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  const int pointer = XGrabPointer(s.d, s.DefaultRoot(), False, kPointerEvents, GrabModeAsync, GrabModeAsync, None,
                                   s.blank, CurrentTime);
  return keyboard == GrabSuccess && pointer == GrabSuccess;
}

bool LockScreen::Grab(std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!Regrab()) {
    if (std::chrono::steady_clock::now() >= end) {
      XUngrabKeyboard(s_->d, CurrentTime);
      XUngrabPointer(s_->d, CurrentTime);
      XSync(s_->d, False);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

void LockScreen::ShowCovers() {
  State& s = *s_;
  Display* d = s.d;
  s.covers.resize(size_t(ScreenCount(d)));  // never resized again: prompt and events point into it
  for (int screen = 0; screen < ScreenCount(d); ++screen) {
    Cover& c = s.covers[size_t(screen)];
    c.screen = screen;
    c.root = RootWindow(d, screen);
    c.width = DisplayWidth(d, screen);
    c.height = DisplayHeight(d, screen);
    c.parent = c.root;
    if (s.composite) {
      // Nothing a client maps can come above the overlay window.
      c.parent = XCompositeGetOverlayWindow(d, c.root);
      XSelectInput(d, c.parent, SubstructureNotifyMask | StructureNotifyMask);
      XMapRaised(d, c.parent);
    }
    s.MakeCover(c);
  }
  XSync(d, False);
}

uint32_t LockScreen::CoverWindow() const {
  const State& s = *s_;
  return s.covers.empty() ? 0 : uint32_t(s.covers[size_t(DefaultScreen(s.d))].window);
}

int LockScreen::ConnectionFd() const {
  return s_->d ? ConnectionNumber(s_->d) : -1;
}

bool LockScreen::EventsQueued() const {
  return s_->d && XEventsQueued(s_->d, QueuedAlready) > 0;
}

namespace {
LockInput KeyInput(XIC ic, XKeyEvent& key) {
  LockInput in;
  char text[64] = {0};
  KeySym sym = NoSymbol;
  int n = 0;
  if (ic) {
    Status status = 0;
    n = Xutf8LookupString(ic, &key, text, sizeof text - 1, &sym, &status);
    if (status != XLookupChars && status != XLookupBoth) n = 0;
    if (status != XLookupKeySym && status != XLookupBoth) sym = NoSymbol;
  } else {
    n = XLookupString(&key, text, sizeof text - 1, &sym, nullptr);  // Latin-1 only
  }
  const bool control = key.state & ControlMask;
  if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Linefeed) in.kind = LockInput::Kind::Enter;
  else if (sym == XK_BackSpace) in.kind = LockInput::Kind::Backspace;
  else if (sym == XK_Escape) in.kind = LockInput::Kind::Escape;
  else if (control && (sym == XK_u || sym == XK_U)) in.kind = LockInput::Kind::ClearLine;
  else if (sym == XK_Left || sym == XK_KP_Left) in.kind = LockInput::Kind::Left;
  else if (sym == XK_Right || sym == XK_KP_Right) in.kind = LockInput::Kind::Right;
  else if (n > 0 && !control && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F) {
    in.kind = LockInput::Kind::Text;
    in.text.assign(text, size_t(n));
  }
  explicit_bzero(text, sizeof text);
  return in;
}
}  // namespace

std::vector<LockInput> LockScreen::ReadInput() {
  State& s = *s_;
  std::vector<LockInput> input;
  if (s.d == nullptr) return input;
  while (XPending(s.d)) {
    XEvent e;
    XNextEvent(s.d, &e);
    // Only what the server saw happen counts: an event another client made up and sent
    // (XSendEvent) is no key typed, no click, no window changed.
    if (e.xany.send_event) continue;
    if (XFilterEvent(&e, None)) continue;  // a dead key or a Compose sequence under way
    switch (e.type) {
      case KeyPress: input.push_back(KeyInput(s.ic, e.xkey)); break;
      case ButtonPress: input.push_back(LockInput(LockInput::Kind::Button)); break;
      case MotionNotify: {
        LockInput in{LockInput::Kind::Motion};
        in.x = e.xmotion.x_root;
        in.y = e.xmotion.y_root;
        input.push_back(in);
        break;
      }
      case FocusOut:
        // A grab-breaking key or another client ended our keyboard grab: take it back now,
        // before the next key can reach the window under it.
        if (e.xfocus.mode == NotifyUngrab) Regrab();
        break;
      case EnterNotify:
      case LeaveNotify:
        if (e.xcrossing.mode == NotifyUngrab) Regrab();
        break;
      case Expose:
        if (s.promptCover && e.xexpose.window == s.promptCover->prompt && e.xexpose.count == 0) s.PaintPrompt();
        break;
      default:
        if (s.xkbEventBase >= 0 && e.type == s.xkbEventBase) s.keyboardChanged = true;
        else s.HandleStructure(e);
        break;
    }
  }
  return input;
}

bool LockScreen::KeyboardChanged() {
  return std::exchange(s_->keyboardChanged, false);
}

KeyboardState LockScreen::Keyboard() {
  State& s = *s_;
  KeyboardState k;
  if (s.d == nullptr) return k;
  XkbStateRec state{};
  if (XkbGetState(s.d, XkbUseCoreKbd, &state) != Success) return k;
  k.capsLock = state.locked_mods & LockMask;
  XkbDescPtr keyboard = XkbAllocKeyboard();
  if (keyboard && XkbGetNames(s.d, XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
    k.layouts = 0;
    for (int g = 0; g < XkbNumKbdGroups; ++g) k.layouts += keyboard->names->groups[g] != None;
    const Atom name = keyboard->names->groups[state.group & 3];
    if (name != None) {
      if (char* text = XGetAtomName(s.d, name)) {
        k.layout = text;
        XFree(text);
      }
    }
  }
  if (keyboard) XkbFreeKeyboard(keyboard, 0, True);
  return k;
}

void LockScreen::ShowPrompt(const std::vector<PromptLine>& lines) {
  State& s = *s_;
  if (s.d == nullptr || s.covers.empty()) return;
  const bool wasShown = !s.lines.empty();
  s.lines = lines;
  if (lines.empty()) {
    if (s.promptCover && s.promptCover->prompt) XUnmapWindow(s.d, s.promptCover->prompt);
    s.DropPromptImage();
    XFlush(s.d);
    return;
  }
  if (!wasShown) s.promptCover = nullptr;  // placed anew where the pointer is now
  s.DrawPrompt();
}

void LockScreen::State::DrawPrompt() {
  if (lines.empty() || covers.empty()) return;
  // The monitor under the pointer, chosen when the prompt appears and kept while it shows.
  Window rootUnder = DefaultRoot(), child = 0;
  int px = 0, py = 0, wx = 0, wy = 0;
  unsigned buttons = 0;
  XQueryPointer(d, DefaultRoot(), &rootUnder, &child, &px, &py, &wx, &wy, &buttons);
  Cover* target = promptCover ? promptCover : CoverOnRoot(rootUnder);
  if (target == nullptr) target = &covers[size_t(DefaultScreen(d))];
  if (promptCover && promptCover != target && promptCover->prompt) XUnmapWindow(d, promptCover->prompt);
  if (promptCover == nullptr) promptCover = target;
  Cover& c = *target;
  int mx = 0, my = 0, mw = c.width, mh = c.height, mmWidth = 0;
  // RandR's monitors, or Xinerama's heads where the server gives more of those: the prompt is
  // whole on one of them, never across the seam between two.
  for (const ServerMonitor& m : ServerMonitors(d, c.screen)) {
    if (px >= m.x && px < m.x + m.width && py >= m.y && py < m.y + m.height) {
      mx = m.x, my = m.y, mw = m.width, mh = m.height, mmWidth = m.widthMm;
      break;
    }
  }
  double dpi = DensityFromResources(d);
  if (dpi == 0 && mmWidth > 0) dpi = std::clamp(mw * 25.4 / mmWidth, 72.0, 480.0);
  if (dpi == 0) dpi = 96;

  const int px1 = std::max(1, int(std::lround(dpi / 96)));  // one "pixel" of the design
  if (haveFont) font.SetPixelHeight(float(kPromptPoints * dpi / 72));
  const int lineHeight = haveFont ? font.LineHeight() * 5 / 4 : (coreFont ? coreFont->ascent + coreFont->descent + 4 : 14);
  const int pad = lineHeight;
  const int widest = std::max(1, mw - 4 * pad);  // never wider than its monitor
  auto widthOf = [&](const std::string& t) {
    return haveFont ? font.Width(t) : coreFont ? XTextWidth(coreFont, t.c_str(), int(t.size())) : int(t.size()) * 6;
  };
  std::vector<PromptLine> shown = lines;
  int textWidth = 0;
  for (PromptLine& line : shown) {
    if (haveFont) line.text = font.Fit(line.text, widest - 2 * pad, line.kind == PromptLine::Kind::Field);
    textWidth = std::max(textWidth, widthOf(line.text));
  }
  const int width = std::min(widest, textWidth + 2 * pad);
  const int height = std::min(mh, int(shown.size()) * lineHeight + 2 * pad);
  const int x = mx + (mw - width) / 2, y = my + (mh - height) / 2;

  if (c.prompt == 0) {
    XSetWindowAttributes a{};
    a.background_pixel = ColoursOf(c.screen).Black();
    a.event_mask = ExposureMask;
    c.prompt = XCreateWindow(d, c.window, x, y, unsigned(width), unsigned(height), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWEventMask, &a);
  }
  XMoveResizeWindow(d, c.prompt, x, y, unsigned(width), unsigned(height));
  XMapRaised(d, c.prompt);

  // The picture: a green frame, each line in its colour, drawn as coverage and put whole.
  DropPromptImage();
  Visual* visual = DefaultVisual(d, c.screen);
  promptImage = XCreateImage(d, visual, unsigned(DefaultDepth(d, c.screen)), ZPixmap, 0, nullptr, unsigned(width),
                             unsigned(height), 32, 0);
  if (promptImage == nullptr) return;
  promptImage->data = static_cast<char*>(std::calloc(size_t(promptImage->bytes_per_line) * size_t(height), 1));
  PromptColours& colours = ColoursOf(c.screen);
  auto pixelOf = [&](uint32_t rgb, unsigned alpha) { return colours.Of(rgb, alpha); };
  for (int yy = 0; yy < height; ++yy)
    for (int xx = 0; xx < width; ++xx)
      if (xx < 2 * px1 || yy < 2 * px1 || xx >= width - 2 * px1 || yy >= height - 2 * px1)
        XPutPixel(promptImage, xx, yy, pixelOf(kGreen, 255));
  if (haveFont) {
    int baseline = pad + font.Ascent();
    for (const PromptLine& line : shown) {
      Coverage coverage(width, height);
      font.Draw(line.text, coverage, pad, baseline);
      const uint32_t colour = line.kind == PromptLine::Kind::Notice    ? kAmber
                              : line.kind == PromptLine::Kind::Refusal ? kRed
                              : line.kind == PromptLine::Kind::Text    ? kDimGreen
                                                                       : kGreen;
      for (int yy = std::max(0, baseline - lineHeight); yy < std::min(height, baseline + lineHeight); ++yy)
        for (int xx = 0; xx < width; ++xx)
          if (const uint8_t v = coverage.values[size_t(yy) * size_t(width) + size_t(xx)]) XPutPixel(promptImage, xx, yy, pixelOf(colour, v));
      baseline += lineHeight;
    }
  }
  PaintPrompt();
}

void LockScreen::State::PaintPrompt() {
  if (promptCover == nullptr || promptCover->prompt == 0 || promptImage == nullptr) return;
  GC gc = XCreateGC(d, promptCover->prompt, 0, nullptr);
  XPutImage(d, promptCover->prompt, gc, promptImage, 0, 0, 0, 0, unsigned(promptImage->width), unsigned(promptImage->height));
  if (!haveFont) {
    // No font file to read: the server's fixed font, green on black.
    XSetForeground(d, gc, ColoursOf(promptCover->screen).Of(kGreen, 255));
    if (coreFont) XSetFont(d, gc, coreFont->fid);
    const int lineHeight = coreFont ? coreFont->ascent + coreFont->descent + 4 : 14;
    int y = lineHeight + (coreFont ? coreFont->ascent : 10);
    for (const PromptLine& line : lines) {
      XDrawString(d, promptCover->prompt, gc, lineHeight, y, line.text.c_str(), int(line.text.size()));
      y += lineHeight;
    }
  }
  XFreeGC(d, gc);
  XFlush(d);
}

void LockScreen::Close() {
  State& s = *s_;
  if (s.d == nullptr) return;
  XUngrabKeyboard(s.d, CurrentTime);
  XUngrabPointer(s.d, CurrentTime);
  s.DropPromptImage();
  for (Cover& c : s.covers) {
    if (c.window) XDestroyWindow(s.d, c.window);
    if (s.composite) XCompositeReleaseOverlayWindow(s.d, c.root);
  }
  s.covers.clear();
  s.promptCover = nullptr;
  if (s.ic) XDestroyIC(s.ic);
  if (s.im) XCloseIM(s.im);
  s.ic = nullptr;
  s.im = nullptr;
  if (s.coreFont) XFreeFont(s.d, s.coreFont);
  s.coreFont = nullptr;
  if (s.blank) XFreeCursor(s.d, s.blank);
  s.colours.clear();  // gives back the colours allocated on screens of few colours
  XSync(s.d, False);
  XCloseDisplay(s.d);
  s.d = nullptr;
}
}  // namespace platform
