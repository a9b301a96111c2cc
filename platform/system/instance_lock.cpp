#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system/debug_log.h"

namespace platform {
InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

std::string UserRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessarin-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  return folder;
}

std::string InstanceLock::Path() {
  return UserRuntimeFolder() + "/tessarin.lock";
}

bool InstanceLock::Take(bool hold) {
  // O_NOFOLLOW: a link planted in a shared folder must not make us lock (or create) another file.
  int fd = open(Path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    DebugSkip("one copy", "the lock file cannot be opened; going on without it");
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  if (hold) fd_ = fd;
  else close(fd);
  return true;
}

namespace {
std::string SharedUsePath(const std::string& name) {
  return UserRuntimeFolder() + "/tessarin-" + name + ".lock";
}
}  // namespace

SharedUse::~SharedUse() {
  if (fd_ >= 0) close(fd_);
}

void SharedUse::Join(const std::string& name) {
  if (fd_ < 0) fd_ = open(SharedUsePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ >= 0) flock(fd_, LOCK_SH);
}

void SharedUse::Leave() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool SharedUse::Alone(const std::string& name) {
  if (fd_ < 0) fd_ = open(SharedUsePath(name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) return true;
  return flock(fd_, LOCK_EX | LOCK_NB) == 0;
}
}  // namespace platform
