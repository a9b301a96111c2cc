// The one-copy lock: an exclusive lock on a file in the user's runtime folder, held for as
// long as a display, a screen lock or a settings dialog runs, so two starts never both run.
//
// Provided: $XDG_RUNTIME_DIR/tessarin.lock (or a folder of the user's own under the
// temporary folder when that is unset), locked with flock; released when the process ends,
// however it ends. Not provided: locks across machines sharing a home folder.
#pragma once
#include <string>

namespace platform {
// The user's runtime folder: $XDG_RUNTIME_DIR, or a folder of the user's own (mode 0700)
// under the temporary folder when that is unset.
std::string UserRuntimeFolder();

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // Takes the lock; false when another process holds it. With hold false the lock is only
  // tested and let go at once (a preview starts beside nothing that holds it).
  bool Take(bool hold);
  static std::string Path();

 private:
  int fd_ = -1;
};

// A thing several processes use at once (a folder's texture files): each joins it, and only
// a process that finds itself alone may remove it.
class SharedUse {
 public:
  SharedUse() = default;
  ~SharedUse();
  SharedUse(const SharedUse&) = delete;
  SharedUse& operator=(const SharedUse&) = delete;
  // Joins the users of the named thing; waits while a process that was alone removes it.
  void Join(const std::string& name);
  // True when no other process has joined; from then on this process has it alone until it
  // ends, so a process joining meanwhile waits. True too when nobody could ever join.
  bool Alone(const std::string& name);
  // Leaves: the thing is neither used nor held alone by this process any more.
  void Leave();

 private:
  int fd_ = -1;
};
}  // namespace platform
