/*
 * Finds the program's folder, the running executable's folder and the user's cache folder, tests
 * files for reading, and lowers the process's priority, using POSIX calls and the environment.
 */
#include "platform/system/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace platform {
namespace fs = std::filesystem;

namespace {
std::string FoundOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest(path);
  while (!rest.empty()) {
    size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    // An empty PATH entry stands for the working folder, as in the shell, and the first executable
    // match wins.
    std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}
}  // namespace

void LowerOwnPriority() {
  constexpr int kSaverNiceness = 10;
  // getpriority can return -1 as a real value, so errno is cleared first to tell that value from a
  // failure.
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, 0);
  if (errno == 0 && now < kSaverNiceness) setpriority(PRIO_PROCESS, 0, kSaverNiceness);
}

std::string ProgramFolderFromInvocation(std::string_view argv0) {
  std::string invoked(argv0);
  if (invoked.find('/') == std::string::npos) {
    std::string found = FoundOnPath(invoked);
    if (found.empty()) return ExecutableFolder();  // started without a usable path (an unusual exec)
    invoked = found;
  }
  fs::path p(invoked);
  if (p.is_relative()) p = fs::current_path() / p;
  // lexically_normal removes . and .. by text alone, so links in the path stay unresolved.
  fs::path folder = p.lexically_normal().parent_path();
  std::string s = folder.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string ExecutableFolder() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path().string() : self.parent_path().string();
}

bool IsReadableRegularFile(const std::string& path) {
  if (path.empty()) return false;
  // O_NONBLOCK keeps open from waiting on a FIFO. The file type is checked on the opened
  // descriptor itself.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return ok;
}
std::string UserDataFolder(const std::string& programFolder) {
  return programFolder;
}

std::string UserCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored. If HOME is unset as well, the result is
  // /.cache/tessarin.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/tessarin";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache/tessarin";
}
}  // namespace platform
