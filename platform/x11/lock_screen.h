// The screen lock's own X connection: the keyboard and pointer grabs, a black cover over
// the whole screen (every monitor), and the password prompt drawn on the cover.
//
// Provided: grabs taken on the root window before anything is shown and taken back at
// once whenever they are lost; a cover that stays above every window mapped or raised
// later and follows the screen's size; a blank pointer; the prompt as lines of text in
// green on black, always above whatever draws inside the cover; keys as text (the
// keyboard's layout applied), Enter, Backspace, Escape, the arrows, and Caps Lock's state.
// Not provided: input methods for composed scripts; the drawing inside the cover (another
// process draws there).
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;
struct _XGC;

namespace platform {

struct LockInput {
  enum class Kind { Text, Enter, Backspace, Escape, Left, Right, OtherKey, Button, Motion };
  Kind kind = Kind::OtherKey;
  std::string text;  // UTF-8, for Text; wiped by the reader after use
  int x = 0, y = 0;  // for Motion
  bool capsLock = false;
};

class LockScreen {
 public:
  LockScreen() = default;
  ~LockScreen();
  LockScreen(const LockScreen&) = delete;
  LockScreen& operator=(const LockScreen&) = delete;

  // Connects to the X display; false with the reason.
  bool Open(std::string* why);
  // Takes the keyboard and pointer grabs, trying until the deadline; false unless both are held.
  bool Grab(std::chrono::milliseconds deadline);
  // Takes both grabs again now (held grabs stay held); true when both are held.
  bool Regrab();
  // Maps the black cover over the whole screen, above every other window.
  void ShowCover();
  uint32_t CoverWindow() const { return uint32_t(cover_); }
  // The X connection's descriptor, to wait on.
  int ConnectionFd() const;
  // Reads what has arrived: input for the prompt, and keeps the cover on top and sized.
  std::vector<LockInput> ReadInput();
  // Shows the prompt's lines centred on the screen; no lines hide it.
  void ShowPrompt(const std::vector<std::string>& lines);
  // Releases the grabs and removes the cover.
  void Close();

 private:
  void KeepOnTop();
  void FitCoverToScreen();
  void DrawPrompt();

  ::_XDisplay* display_ = nullptr;
  unsigned long root_ = 0, cover_ = 0, prompt_ = 0, blankCursor_ = 0;
  ::_XGC* gc_ = nullptr;
  void* font_ = nullptr;  // the prompt's XFontStruct
  std::vector<std::string> promptLines_;
};
}  // namespace platform
