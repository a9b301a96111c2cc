// tessarin-lock: the process that holds a locked screen (locker.h has the table of the
// lock's processes). `tessarin /s` with the password on becomes this program at once, so
// nothing but libc and Xlib is loaded while the screen is locked.
//   tessarin-lock <drawing program> <program folder>
#include <cstdio>

#include "lock/locker.h"
#include "platform/system/files.h"
#include "platform/system/process_guard.h"
#include "platform/x11/lock_screen.h"

int main(int argc, char** argv) {
  platform::KeepMemoryPrivate();
  if (argc != 3) {
    std::fprintf(stderr, "usage: tessarin-lock <drawing program> <program folder> (started by tessarin /s)\n");
    return 2;
  }
  platform::UseUtf8Locale();
  lock::LockOptions options;
  options.drawingProgram = argv[1];
  options.programFolder = argv[2];
  options.authProgram = platform::ExecutableFolder() + "/tessarin-auth";
  return lock::RunLock(options);
}
