// Qt's own connection to the X server, for requests that must go where Qt's windows live
// (grabs, event masks) or that want one round trip without a connection of their own.
#pragma once
#include <QGuiApplication>

#include <cstdlib>

#include <xcb/xcb.h>

typedef struct _XDisplay Display;

namespace platform {
inline xcb_connection_t* QtXcbConnection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}
inline Display* QtXlibDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}
// Adds events to those Qt's connection asks of a window (each client has a mask of its own on
// a window: Qt's other events, and every other client's, stay as they were).
inline void AskForEvents(xcb_connection_t* c, xcb_window_t window, uint32_t events) {
  auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  if (!a) return;
  const uint32_t mask = a->your_event_mask | events;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
  std::free(a);
}
}  // namespace platform
