// Qt's own connection to the X server, for requests that must go where Qt's windows live
// (grabs, event masks) or that want one round trip without a connection of their own.
#pragma once
#include <QGuiApplication>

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
}  // namespace platform
