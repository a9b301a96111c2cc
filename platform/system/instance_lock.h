// The one-copy lock: an exclusive lock on a file in the user's runtime folder, held for as
// long as a display, a screen lock or a settings dialog runs, so two starts never both run.
//
// Provided: $XDG_RUNTIME_DIR/tessarin.lock (or a folder of the user's own under the
// temporary folder when that is unset), locked with flock; released when the process ends,
// however it ends. Not provided: locks across machines sharing a home folder.
#pragma once
#include <string>

namespace platform {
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
}  // namespace platform
