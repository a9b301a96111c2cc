// The one-copy locks: an exclusive lock on a file in the user's private runtime folder, held
// for as long as a display or a settings dialog runs (tessarin.lock), or a screen lock
// (tessarin-lock.lock), so two starts never both run.
//
// Provided: $XDG_RUNTIME_DIR when it is private to the user, else a private folder in the
// user's cache folder; locked with flock, released when the process ends, however it ends.
// A folder another user made or can write to is never used: nobody else can hold these
// files. Not provided: locks across machines sharing a home folder.
#pragma once
#include <string>

namespace platform {
// True when path is a folder (not a symbolic link) owned by this user that nobody else may
// write to.
bool IsPrivateFolder(const std::string& path);

// The user's runtime folder: $XDG_RUNTIME_DIR when it is private, else
// $XDG_CACHE_HOME/tessarin/run (~/.cache/tessarin/run), made private when missing; empty
// when neither is private.
std::string UserRuntimeFolder();

class InstanceLock {
 public:
  static constexpr const char* kOneCopy = "tessarin";
  static constexpr const char* kScreenLock = "tessarin-lock";
  explicit InstanceLock(std::string name = kOneCopy) : name_(std::move(name)) {}
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // Takes the lock; false when another process holds it. With hold false the lock is only
  // tested and let go at once (a preview starts beside nothing that holds it).
  bool Take(bool hold);
  std::string Path() const;

 private:
  std::string name_;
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
