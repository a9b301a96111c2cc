// The screen lock's own X connection: the keyboard and pointer grabs, a black cover over
// every screen of the display, and the password prompt drawn on it. It links Xlib and the
// X extensions it uses, nothing else.
//
// Provided:
// - Grabs on the root window, taken before anything is shown, and taken back on the very
//   event that says they were lost (a grab-breaking key, another client's grab ending ours).
// - A cover on every X screen (:N.0, :N.1 ...), in the Composite overlay window where the
//   server has one (no other window can come above it there), else at the top of the root
//   window's stack and raised again whenever something comes above it. A cover moved,
//   resized, reparented, reshaped or unmapped by another client is put back at once; one
//   destroyed is made anew (CoverWindow then names the new one).
// - Keys as the user's keyboard layout and locale give them, in UTF-8: Xlib's own input
//   method (dead keys and the Compose key, no input-method server), layout switches
//   followed; Caps Lock's state and the current layout's name for the prompt. Events
//   another client made up and sent (XSendEvent) are passed over.
// - The prompt on the monitor under the pointer, in a scalable font sized for the screen's
//   density (Xft.dpi, else the monitor's size), never wider than its monitor.
// Not provided: input-method servers (their windows cannot show under a grab), drawing the
// scene (another process draws inside the cover).
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace platform {

struct LockInput {
  enum class Kind { Text, Enter, Backspace, Escape, ClearLine, Left, Right, OtherKey, Button, Motion };
  LockInput() = default;
  explicit LockInput(Kind k) : kind(k) {}
  Kind kind = Kind::OtherKey;
  std::string text;  // UTF-8, for Text; wiped by the reader after use
  int x = 0, y = 0;  // for Motion
};

struct KeyboardState {
  bool capsLock = false;
  std::string layout;  // the current layout's name
  int layouts = 1;     // how many the keyboard switches between
};

// One line of the prompt; a field is shortened from its start when too wide, the rest from their end.
// A refusal (a failed attempt and its wait) is drawn in red, a notice in amber.
struct PromptLine {
  enum class Kind { Title, Text, Field, Notice, Refusal };
  Kind kind = Kind::Text;
  std::string text;
  bool operator==(const PromptLine&) const = default;
};

// Keys are read in the user's locale, whose Compose tables give dead keys and composed
// characters; the text is UTF-8 whatever the locale (PAM expects the UTF-8 the password was
// set in), so a locale that is not UTF-8, or that Xlib cannot read, is read as C.UTF-8.
// Call before Open.
void UseUtf8Locale();

class LockScreen {
 public:
  LockScreen();
  ~LockScreen();
  LockScreen(const LockScreen&) = delete;
  LockScreen& operator=(const LockScreen&) = delete;

  // Connects to the X display; false with the reason.
  bool Open(std::string* why);
  // Takes the keyboard and pointer grabs, trying until the deadline; false unless both are held.
  bool Grab(std::chrono::milliseconds deadline);
  // Takes both grabs again now (held grabs stay held); true when both are held.
  bool Regrab();
  // Maps the black covers over every screen.
  void ShowCovers();
  // Reads the locale's input tables and the prompt's fonts: after the covers, which must not
  // wait for them.
  void PrepareInput();
  // The cover of the default screen, where the scene is drawn.
  uint32_t CoverWindow() const;
  // The X connection's descriptor, to wait on; look at EventsQueued first: events read
  // while a reply was awaited wait in Xlib's queue, with nothing left on the descriptor.
  int ConnectionFd() const;
  bool EventsQueued() const;
  // Reads what has arrived: input for the prompt; keeps grabs, covers and prompt in place.
  std::vector<LockInput> ReadInput();
  KeyboardState Keyboard();
  // True once after the layout or Caps Lock changed.
  bool KeyboardChanged();
  // Shows the prompt's lines on the monitor under the pointer; no lines hide it.
  void ShowPrompt(const std::vector<PromptLine>& lines);
  // Releases the grabs and removes the covers.
  void Close();

 private:
  struct State;
  std::unique_ptr<State> s_;
};
}  // namespace platform
