/*
 * Keeps the screen-saver-running flag in one function-local static, which SystemParametersInfoA
 * sets. The listener is called only when the value actually changes, and once on registration if
 * the flag is already set.
 */
#include "platform/x11/saver_flag.h"

#include <cstring>

#include "platform/x11/cursor.h"

namespace platform {
namespace {
struct SaverFlag {
  bool running = false;
  std::function<void(bool)> listener;
};
SaverFlag& TheFlag() {
  static SaverFlag flag;
  return flag;
}
}  // namespace

bool SystemParametersInfoA(uint32_t action, int32_t flag, void* scratch, uint32_t) {
  if (action != SPI_SETSCREENSAVERRUNNING) return false;
  SaverFlag& f = TheFlag();
  if (scratch != nullptr) {
    // The previous value is written as a 32-bit integer before the change.
    int32_t previous = f.running ? 1 : 0;
    std::memcpy(scratch, &previous, sizeof previous);
  }
  // Any nonzero value counts as set, so the -1 from SetSaverRunning and a 1 mean the same.
  bool now = flag != 0;
  bool changed = now != f.running;
  f.running = now;
  if (changed && f.listener) f.listener(now);
  return true;
}

bool SaverRunning() {
  return TheFlag().running;
}

void SetSaverRunning(bool running) {
  int32_t scratch = 0;
  SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? -1 : 0, &scratch, 0);
}

void GiveDesktopBack() {
  ShowCursorUntilVisible();
  SetSaverRunning(false);
}

void SetSaverRunningListener(std::function<void(bool)> listener) {
  TheFlag().listener = std::move(listener);
  if (TheFlag().listener && TheFlag().running) TheFlag().listener(true);
}
}  // namespace platform
