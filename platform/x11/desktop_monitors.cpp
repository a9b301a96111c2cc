/*
 * Lists the desktop's monitor rectangles and the primary index from Qt's screens. When the X
 * server reports more monitors than Qt has screens, the list is rebuilt from the server's
 * monitors. Their device pixels are divided by the first screen's device pixel ratio.
 */
#include "platform/x11/desktop_monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include <X11/Xlib.h>

#include "platform/x11/qt_connection.h"
#include "platform/x11/server_monitors.h"

namespace platform {
DesktopMonitors CurrentDesktopMonitors() {
  DesktopMonitors monitors;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (QScreen* screen : screens) {
    if (screen == QGuiApplication::primaryScreen()) monitors.primary = int(monitors.areas.size());
    monitors.areas.push_back(screen->geometry());
  }
  Display* d = QtXlibDisplay();
  if (d == nullptr) return monitors;
  const std::vector<ServerMonitor> server = ServerMonitors(d, DefaultScreen(d));
  // Equal or fewer server monitors keep Qt's list; for example, three heads against one Qt screen
  // take the server path.
  if (server.size() <= size_t(screens.size())) return monitors;
  // The server's pixels are the device's: Qt's logical ones are those over its scale.
  const qreal ratio = screens.isEmpty() ? 1.0 : screens.front()->devicePixelRatio();
  // For example, with a ratio of 2, a width of 3840 becomes 1920.
  auto logical = [ratio](int v) { return int(std::lround(v / ratio)); };
  monitors = {};
  for (const ServerMonitor& m : server) {
    // Only the first monitor flagged primary is taken.
    if (m.primary && monitors.primary < 0) monitors.primary = int(monitors.areas.size());
    monitors.areas.push_back(QRect(logical(m.x), logical(m.y), logical(m.width), logical(m.height)));
  }
  return monitors;
}
}  // namespace platform
