/*
 * Asks RandR for the screen's monitors and Xinerama for its heads, keeps whichever list is longer,
 * and falls back to the whole screen as one primary monitor when both are empty.
 */
#include "platform/x11/server_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace platform {
namespace {
std::vector<ServerMonitor> RandrMonitors(Display* d, int screen) {
  std::vector<ServerMonitor> out;
  int event = 0, error = 0, count = 0;
  if (!XRRQueryExtension(d, &event, &error)) return out;
  // True asks RandR for the active monitors only.
  if (XRRMonitorInfo* monitors = XRRGetMonitors(d, RootWindow(d, screen), True, &count)) {
    for (int i = 0; i < count; ++i) {
      const XRRMonitorInfo& m = monitors[i];
      out.push_back({m.x, m.y, m.width, m.height, m.mwidth, m.primary != 0});
    }
    XRRFreeMonitors(monitors);
  }
  return out;
}

// Xinerama's heads: one X screen spread over them (the first screen's root is the only one).
std::vector<ServerMonitor> XineramaHeads(Display* d, int screen) {
  std::vector<ServerMonitor> out;
  int event = 0, error = 0, count = 0;
  // Only screen 0 is asked, since Xinerama's heads all belong to the first screen.
  if (screen != 0 || !XineramaQueryExtension(d, &event, &error) || !XineramaIsActive(d)) return out;
  if (XineramaScreenInfo* heads = XineramaQueryScreens(d, &count)) {
    // Xinerama gives no physical size, so widthMm stays 0; the first head is taken as primary.
    for (int i = 0; i < count; ++i) out.push_back({heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height, 0, i == 0});
    XFree(heads);
  }
  return out;
}
}  // namespace

std::vector<ServerMonitor> ServerMonitors(Display* d, int screen) {
  std::vector<ServerMonitor> monitors = RandrMonitors(d, screen);
  std::vector<ServerMonitor> heads = XineramaHeads(d, screen);
  // Only strictly more heads win, so on a tie RandR's list, with its millimetres and primary flag,
  // is kept.
  if (heads.size() > monitors.size()) monitors = std::move(heads);
  // The whole screen, with the server's millimetre width, so every screen has at least one
  // monitor.
  if (monitors.empty()) monitors.push_back({0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen), DisplayWidthMM(d, screen), true});
  return monitors;
}
}  // namespace platform
