// The screen lock of a saver run with the password on: a small process of its own that
// holds the grabs, the black cover and the prompt, and checks the password with PAM. The
// scene is drawn by a second process inside the cover; whatever happens to that process
// (a crash, the out-of-memory killer), the lock stays until the right password is given.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace lock {

struct LockRequest {
  std::string program;         // the executable that draws the scene inside the cover
  std::string programFolder;   // where the drawing process writes its texture files
  // Read once the screen is covered (a slow settings file must not delay the lock): true
  // when the left and right arrows step the CD's tracks instead of waking the prompt.
  std::function<bool()> arrowsStepTracks;
  const char* pamConfigFolder = nullptr;  // tests only; the program uses the system's
};

// The argument that starts the drawing process inside the cover (the cover's window follows).
inline constexpr const char* kDrawUnderLockArgument = "--draw-under-lock";

// Locks the screen and returns once the user's password has been given or SIGTERM asked
// the run to end (0). Refuses to lock when it cannot do so safely (no account entry, PAM
// cannot start, no display, grabs held by another client): says why on standard error,
// shows nothing locked and returns non-zero.
int RunLock(const LockRequest& request);
}  // namespace lock
