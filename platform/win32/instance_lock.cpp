// The one-copy lock and shared use of the texture files on Windows: a named mutex of the
// user's session, and a file locked shared or alone in the user's cache folder.
#include <fcntl.h>
#include <io.h>

#include <filesystem>
#include <functional>

#include "platform/system/files.h"
#include "platform/system/instance_lock.h"
#include "platform/win32/windows_api.h"

namespace platform {
namespace {
std::wstring MutexName(const std::string& name) {
  return L"Local\\" + win32::Wide(name);  // one per user session
}

// In a folder of its own: the user's folder may also hold the program, whose folder keeps
// only what the user put there.
std::string SharedUsePath(const std::string& name) {
  const std::string folder = UserCacheFolder() + "\\run";
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::u8path(folder), error);
  return folder + "\\" + name + ".use";
}

HANDLE HandleOf(int fd) {
  return fd < 0 ? INVALID_HANDLE_VALUE : HANDLE(_get_osfhandle(fd));
}

bool LockWhole(int fd, DWORD flags) {
  OVERLAPPED at{};
  return LockFileEx(HandleOf(fd), flags, 0, 1, 0, &at) != 0;
}

void UnlockWhole(int fd) {
  OVERLAPPED at{};
  UnlockFileEx(HandleOf(fd), 0, 1, 0, &at);
}

int OpenUseFile(const std::string& name, bool create) {
  const HANDLE file = CreateFileW(win32::Wide(SharedUsePath(name)).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(intptr_t(file), _O_RDWR);
  if (fd < 0) CloseHandle(file);
  return fd;
}
}  // namespace

bool IsPrivateFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::u8path(path), error);  // the profile's folders are the user's
}

std::string UserRuntimeFolder() {
  return UserCacheFolder();
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) CloseHandle(HANDLE(intptr_t(fd_)));
}

bool InstanceLock::Take(bool hold) {
  if (fd_ >= 0) return true;
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName(name_).c_str());
  if (mutex == nullptr) return true;  // no lock to be had: the caption rule still holds
  const bool first = GetLastError() != ERROR_ALREADY_EXISTS;
  if (first && hold) fd_ = int(intptr_t(mutex));  // kernel handles fit 32 bits
  else CloseHandle(mutex);
  return first;
}

std::string InstanceLock::Path() const {
  return "Local\\" + name_;
}

SharedUse::~SharedUse() {
  Leave();
}

void SharedUse::Join(const std::string& name) {
  if (fd_ < 0) fd_ = OpenUseFile(name, true);
  if (fd_ < 0) return;
  // Windows stacks locks taken twice through one handle: one claim per process, however often
  // it joins. Shared; waits while a process that was alone removes the files.
  UnlockWhole(fd_);
  LockWhole(fd_, 0);
}

void SharedUse::Leave() {
  if (fd_ >= 0) _close(fd_);  // closing lets go of every lock the file holds
  fd_ = -1;
}

bool SharedUse::Alone(const std::string& name) {
  if (fd_ < 0) fd_ = OpenUseFile(name, false);
  if (fd_ < 0) return true;
  // Windows cannot turn a shared lock into an exclusive one: let go, then ask for it alone;
  // when another process holds it too, take the shared lock back.
  UnlockWhole(fd_);
  if (LockWhole(fd_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY)) return true;
  LockWhole(fd_, 0);
  return false;
}
}  // namespace platform
