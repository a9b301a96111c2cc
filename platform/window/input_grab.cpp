/*
 * Takes the keyboard and pointer grabs through Qt's own window calls, and releases both together.
 */
#include "platform/window/input_grab.h"

#include <QWindow>

namespace platform {
bool GrabInput(QWindow* window) {
  if (window == nullptr) return false;
  bool keyboard = window->setKeyboardGrabEnabled(true);
  bool pointer = window->setMouseGrabEnabled(true);
  // If either grab is refused, both are dropped, so a grab is never left half held.
  if (!keyboard || !pointer) {
    ReleaseInput(window);
    return false;
  }
  return true;
}

void ReleaseInput(QWindow* window) {
  if (window == nullptr) return;
  window->setKeyboardGrabEnabled(false);
  window->setMouseGrabEnabled(false);
}
}  // namespace platform
