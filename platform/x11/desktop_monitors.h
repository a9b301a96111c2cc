// The desktop's monitors for a full-screen window of Qt's: Qt's screens, or the X server's
// monitors where it tells of more than Qt knows (Xinerama heads without RandR: Qt then sees one
// screen, the first head).
#pragma once
#include <QRect>
#include <vector>

namespace platform {
struct DesktopMonitors {
  std::vector<QRect> areas;  // in Qt's logical pixels
  int primary = -1;          // the index of the primary monitor; -1 when none is
};

DesktopMonitors CurrentDesktopMonitors();
}  // namespace platform
