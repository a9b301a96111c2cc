// The monitors of an X screen, as the server tells them.
//
// Provided: RandR's monitors (1.5); where Xinerama reports more heads than RandR has monitors
// (older drivers, Xinerama over several X screens, nested servers give RandR one monitor of the
// first head only), Xinerama's heads; the whole screen when neither says anything. Positions
// and sizes in the screen's pixels; the millimetres where RandR knows them (0 otherwise).
// Not provided: monitors of other X screens (each has its own root).
#pragma once
#include <vector>

typedef struct _XDisplay Display;

namespace platform {
struct ServerMonitor {
  int x = 0, y = 0, width = 0, height = 0;
  int widthMm = 0;
  bool primary = false;
};

std::vector<ServerMonitor> ServerMonitors(Display* display, int screen);
}  // namespace platform
