// tessarin-lock: the process that holds a locked screen (locker.h has the table of the
// lock's processes). `tessarin /s` with the password on becomes this program at once, so
// nothing but libc and Xlib is loaded while the screen is locked.
//   tessarin-lock <drawing program> <program folder>
#include <X11/Xlib.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "lock/locker.h"
#include "platform/system/files.h"
#include "platform/system/process_guard.h"

namespace {
// Keys are read in the user's locale, whose Compose tables give dead keys and composed
// characters; the text is UTF-8 whatever the locale (PAM expects the UTF-8 the password was
// set in), so a locale that is not UTF-8 is read as C.UTF-8.
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0 || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C.UTF-8");
}
}  // namespace

int main(int argc, char** argv) {
  platform::KeepMemoryPrivate();
  if (argc != 3) {
    std::fprintf(stderr, "usage: tessarin-lock <drawing program> <program folder> (started by tessarin /s)\n");
    return 2;
  }
  UseUtf8Locale();
  lock::LockOptions options;
  options.drawingProgram = argv[1];
  options.programFolder = argv[2];
  options.authProgram = platform::ExecutableFolder() + "/tessarin-auth";
  return lock::RunLock(options);
}
