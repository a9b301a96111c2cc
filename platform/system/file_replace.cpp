#include "platform/system/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {
mode_t NewFileMode() {
  // umask can only be read by setting it; once per process, before any thread writes files.
  static const mode_t mode = [] {
    const mode_t mask = umask(022);
    umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links from path to the name they finally stand for (which need not exist
// yet); path itself when it is no link; empty after too many links (a loop).
std::string FinalTarget(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return {};
    std::string next(target.data(), size_t(n));
    path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
  }
  return {};
}
}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  std::string name = path + ".XXXXXX";
  const int fd = mkstemp(name.data());  // a new name, made exclusively: never an existing file or link
  if (fd < 0) return false;
  struct stat old {};
  const bool replacingFile = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  bool ok = fchmod(fd, replacingFile ? (old.st_mode & 07777) : NewFileMode()) == 0;
  ok = ok && WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(name.c_str(), path.c_str()) == 0;  // replaces a link itself, not its target
  if (!ok) unlink(name.c_str());
  return ok;
}

bool ReplaceFileKeepingLink(const std::string& path, std::string_view bytes) {
  return ReplaceFile(FinalTarget(path), bytes);
}
}  // namespace platform
