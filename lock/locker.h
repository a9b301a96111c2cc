// The screen lock of a saver run with the password on. Three processes, each with one job:
//
// | process                        | holds                                  | links                     | its crash                          |
// |--------------------------------|----------------------------------------|---------------------------|------------------------------------|
// | tessarin-lock (this)           | the grabs, the covers, the prompt, the | libc, Xlib and X          | the X server drops its grabs: the  |
// |                                | typed text; starts the other two       | extensions only           | session opens (kept small for it)  |
// | tessarin-auth, one per attempt | a PAM conversation                     | libc, PAM and its modules | a failed attempt; the lock stays   |
// | tessarin --draw-under-lock     | the scene inside the cover, the music  | Qt, GL, GStreamer ...     | started again (3 times a minute at |
// |                                |                                        |                           | most), else black; the lock stays  |
//
// Only the authentication process's explicit "accepted" opens the lock; SIGTERM (the
// session's way) ends it too. Every other signal is ignored.
#pragma once
#include <string>

namespace lock {

struct LockOptions {
  std::string drawingProgram;  // the program that draws the scene inside the cover
  std::string programFolder;   // where the drawing process writes its texture files
  std::string authProgram;     // tessarin-auth
};

// The argument that starts the drawing process inside the cover (the cover's window follows).
inline constexpr const char* kDrawUnderLockArgument = "--draw-under-lock";
// What the drawing process tells the lock on its channel: the CD's tracks are stepped with
// the arrows (so the arrows do not wake the prompt).
inline constexpr char kArrowsStepTracks = 'C';
// What the lock sends it: the previous or the next track.
inline constexpr char kPreviousTrack = 'L', kNextTrack = 'R';

// Locks the screen and returns once the user's password has been accepted or SIGTERM asked
// the run to end (0). Refuses to lock when it cannot do so safely (no account entry, PAM
// cannot start, no display, a Wayland session, grabs held by another client, another lock
// running): says why on standard error, shows nothing locked and returns 1.
int RunLock(const LockOptions& options);
}  // namespace lock
