/*
 * Grabs the keyboard and pointer for a Qt window with xcb requests on Qt's own connection, waiting
 * for both replies. Both grabs are released by ungrab requests that are flushed at once.
 */
#include "platform/x11/input_grab.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

#include "platform/x11/qt_connection.h"

namespace platform {
bool GrabInput(QWindow* window) {
  xcb_connection_t* c = QtXcbConnection();
  if (c == nullptr || window == nullptr) return false;
  xcb_window_t w = xcb_window_t(window->winId());
  // Owner events on: our own windows keep receiving their events as before.
  auto keyboard = xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 1, w, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
  // The pointer grab asks for button and motion events only, with no confine window and no cursor.
  auto pointer = xcb_grab_pointer_reply(
      c,
      xcb_grab_pointer(c, 1, w,
                       XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
      nullptr);
  // A null reply, or any status other than success (such as a grab held by another client), counts
  // as failure.
  bool ok = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS && pointer &&
            pointer->status == XCB_GRAB_STATUS_SUCCESS;
  std::free(keyboard);
  std::free(pointer);
  // On failure, whichever grab did succeed is released as well.
  if (!ok) ReleaseInput(window);
  return ok;
}

// Ungrabbing does not depend on the window, so the argument goes unused.
void ReleaseInput(QWindow*) {
  xcb_connection_t* c = QtXcbConnection();
  if (c == nullptr) return;
  xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  xcb_flush(c);
}
}  // namespace platform
