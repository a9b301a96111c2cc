#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system/debug_log.h"
#include "platform/system/files.h"

namespace platform {
InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

bool IsPrivateFolder(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = fstat(fd, &st) == 0 && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  close(fd);
  return ok;
}

namespace {
// Makes the folder and any missing parent; the folder itself is made private to the user.
void MakePrivateFolder(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0700);
  mkdir(path.c_str(), 0700);
}
}  // namespace

std::string UserRuntimeFolder() {
  // A folder shared with other users (the temporary folder) is never used: another user could
  // make our folder there first, or hold our lock files, and keep a lock from starting.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    if (IsPrivateFolder(runtime)) return runtime;
    DebugSkip("runtime folder", std::string(runtime) + " is not private to this user; not used");
  }
  const std::string cache = UserCacheFolder();
  if (cache.front() != '/') return {};
  const std::string folder = cache + "/run";
  MakePrivateFolder(folder);
  if (IsPrivateFolder(folder)) return folder;
  DebugSkip("runtime folder", folder + " cannot be made private to this user; not used");
  return {};
}

std::string InstanceLock::Path() const {
  const std::string folder = UserRuntimeFolder();
  return folder.empty() ? std::string() : folder + "/" + name_ + ".lock";
}

bool InstanceLock::Take(bool hold) {
  const std::string path = Path();
  // O_NOFOLLOW: a link in the folder must not make us lock (or create) another file.
  int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
  const std::string folder = UserRuntimeFolder();
  return folder.empty() ? std::string() : folder + "/tessarin-" + name + ".lock";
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
