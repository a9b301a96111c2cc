// Windows of the program's own (Win32), for the thin windows of the display, the dialog and
// the preview: a window with handlers for its input, painting, timers and the notifications
// of the system's controls inside it; the system's controls themselves; a canvas to paint on;
// the message loop.
//
// Provided: top-level pop-up windows (no frame), dialog windows (caption and close box, fixed
// size), child windows (inside one of ours or another program's); key presses with their
// virtual-key codes, mouse presses and moves in client pixels; painting into an off-screen
// picture shown at once (no flicker), or no painting at all for a window a device draws in;
// timers; keyboard stops for the dialog manager (Tab, the arrows, Return, Escape); push
// buttons, a three-state check box, an editable drop-down list and horizontal scroll bars;
// fonts by face, pixel height and underline; cursors and icons made from pictures.
// Not provided: menus, resizing frames, several top-level dialogs in one loop.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/picture_storage.h"

namespace platform::win32 {
using WindowHandle = uintptr_t;  // a window handle's value
using CursorHandle = uintptr_t;

struct Bounds {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
};

struct TextStyle {
  std::string face;
  int pixelHeight = 12;
  bool underline = false;
  Colour colour;
  bool centred = false;
  bool wrap = false;      // several lines, broken between words; else one line, clipped
  bool japanese = false;  // where the face is missing, one with Japanese letters stands in
  bool elideMiddle = false;  // one line too long loses its middle (a path keeps its ends)
};

// What a paint handler draws on: its window's client area, in pixels.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void Fill(const Bounds& area, Colour colour) = 0;
  virtual void Text(const Bounds& area, std::string_view utf8, const TextStyle& style) = 0;
  // The picture scaled into the area, blended over what is there by its alpha.
  virtual void Picture(const Bounds& area, const Pixels& picture) = 0;
  virtual void Frame(const Bounds& area, Colour colour) = 0;
  // One-pixel dots just inside the area: where the keyboard's focus is.
  virtual void DottedFrame(const Bounds& area) = 0;
};

// The width in pixels of one line of text in that style.
int TextWidth(std::string_view utf8, const TextStyle& style);

// Whether the font of that style has a glyph for every character of the text (where its face
// is missing, what stands in for it: no font of Japanese letters, no Japanese glyphs).
bool FontShows(std::string_view utf8, const TextStyle& style);

class Window {
 public:
  enum class Kind {
    Popup,   // top level, no frame; owned by parent when one is given
    Dialog,  // top level, caption and close box; the size given is the client area's
    Child,   // inside parent
  };
  struct Options {
    Kind kind = Kind::Popup;
    WindowHandle parent = 0;
    std::string caption;
    Bounds bounds;
    Colour background;         // painted where no paint handler paints
    bool keyboardStop = false;  // Tab reaches it
    bool container = false;     // Tab reaches the controls inside it (a child panel)
    bool visible = false;
  };

  explicit Window(const Options& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowHandle Handle() const { return handle_; }

  // Handlers; each may be left empty.
  std::function<void(int virtualKey)> onKeyDown;
  std::function<void(int x, int y)> onMouseDown;  // any button
  std::function<void(int x, int y)> onMouseMove;
  std::function<void(Canvas&)> onPaint;           // paints the whole client area
  std::function<void()> onExpose;                 // for a window a device draws in: no painting
  std::function<void()> onClose;                  // asked to close; without a handler it is destroyed
  std::function<void()> onDestroyed;
  std::function<void(int id)> onTimer;
  std::function<void(bool focused)> onFocus;
  // The screen's monitors or their resolution changed (a top-level window hears of it).
  std::function<void()> onDisplayChange;
  // Keys the dialog manager must leave to this window (arrows, Return ...).
  std::function<bool(int virtualKey)> wantsKey;
  // Notifications of the system's controls inside it, and of the dialog manager (IDOK, IDCANCEL).
  std::function<void(int id, int code)> onCommand;
  std::function<void(WindowHandle bar, int request, int position)> onScroll;
  // The cursor over a window inside it (or itself); 0 for the window's own.
  std::function<CursorHandle(WindowHandle over)> cursorOver;
  // The command Return gives when the focus is on no push button (a dialog's default button).
  std::function<int()> defaultCommand;
  // The background a check box inside it is painted on.
  std::function<std::optional<Colour>(WindowHandle control)> controlBackground;

  void SetBounds(const Bounds& bounds);
  Bounds ClientSize() const;
  void Show();
  void Hide();
  // Above every other window, without taking the activation.
  void MakeTopmost();
  void Focus();
  bool HasFocus() const;
  // Whether Tab stops at it (a group of choices is one stop, which moves with the choice).
  void SetKeyboardStop(bool stop);
  void Repaint();
  void StartTimer(int id, int milliseconds);
  void StopTimer(int id);
  void SetIcon(const Pixels& picture);
  // Turns the window into a child of another program's window and fills it (a preview).
  void BecomeChildOf(WindowHandle host);
  void Close();

 private:
  friend struct WindowProcedure;
  WindowHandle handle_ = 0;
  Colour background_;
  std::vector<int> timers_;
};

// The system's controls, inside one of our windows; notifications reach that window.
class Control {
 public:
  enum class Kind { PushButton, DefaultButton, CheckBox, EditableList, HorizontalScrollBar };
  Control(Kind kind, const Window& parent, int id, const Bounds& bounds, std::string_view text, const TextStyle& font);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  WindowHandle Handle() const { return handle_; }
  void Enable(bool enabled);
  bool Enabled() const;
  void Focus();
  bool HasFocus() const;  // it, or a part of it (the list's edit box), has the keyboard's focus
  bool Holds(WindowHandle window) const;  // it, or a part of it

  // Check box: 0 empty, 1 ticked, 2 greyed.
  void SetCheck(int state);
  int Check() const;
  // Editable list.
  void AddItem(std::string_view text);
  int FindItem(std::string_view text) const;  // -1 when absent
  void SelectItem(int index);
  void SetEditText(std::string_view text);
  std::string EditText() const;
  // Scroll bar.
  void SetRange(int minimum, int maximum, int page);
  void SetPosition(int position);
  int Position() const;
  // A scroll request (SB_LINELEFT ...) moved as the system's scroll bar would; the new position.
  int Follow(int request, int trackPosition);

 private:
  Kind kind_;
  WindowHandle handle_ = 0;
  int minimum_ = 0, maximum_ = 0, page_ = 1;
};

// Command identifiers the dialog manager sends for Return and Escape.
constexpr int kConfirmCommand = 1;  // IDOK
constexpr int kCancelCommand = 2;   // IDCANCEL
constexpr int kButtonClicked = 0;   // BN_CLICKED
// Scroll requests.
enum ScrollRequest { kLineLeft = 0, kLineRight = 1, kPageLeft = 2, kPageRight = 3, kThumbPosition = 4, kThumbTrack = 5,
                     kLeftEnd = 6, kRightEnd = 7, kEndScroll = 8 };
// Virtual-key codes the windows tell apart.
constexpr int kKeyReturn = 0x0D, kKeyEscape = 0x1B, kKeySpace = 0x20, kKeyLeft = 0x25, kKeyUp = 0x26,
              kKeyRight = 0x27, kKeyDown = 0x28;

// Runs the message loop until Quit, or until done says so; a dialog's keyboard stops are
// handled by the dialog manager. Returns Quit's code.
int RunMessageLoop(WindowHandle dialog = 0, const std::function<bool()>& done = nullptr);
// Lets a window take the mouse and the keyboard again, or keeps them from it (a window a modal
// dialog stands over).
void EnableInput(WindowHandle window, bool enabled);
void Quit(int code);
// What was painted reaches the screen now, with no message handled (while a long step runs
// before the message loop).
void PutPaintOnScreen();

CursorHandle MakeCursor(const Pixels& picture, int hotX, int hotY);
void SetCursor(CursorHandle cursor);
// The process draws in device pixels whatever the desktop's scaling (call before any window).
void UseDevicePixels();
}  // namespace platform::win32
