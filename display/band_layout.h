// Where the scene goes on screens of one or more monitors: a band on every monitor the
// window covers, the scene drawn once into the primary monitor's band and shown scaled in
// the others. Plain numbers, for every window system.
#pragma once
#include <vector>

namespace display {

// A rectangle in pixels: left, top, width, height.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Area&) const = default;
};

struct BandLayout {
  Area drawing;               // the primary monitor's band, where the scene is drawn
  std::vector<Area> mirrors;  // the picture scaled into each other monitor's band
};

// A monitor's band: as wide as the monitor, half as high (rounded down), centred vertically.
Area BandOf(const Area& monitor);

// The band layout of a window (in its own coordinates) over the given monitors (in the same
// coordinates as windowOnScreen). Only the parts of monitors the window covers count; with
// none, the window is one monitor. The primary monitor draws; without it, the largest part.
BandLayout LayOutBands(const Area& windowOnScreen, const std::vector<Area>& monitors, int primary);
}  // namespace display
