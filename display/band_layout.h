// Where the scene goes on screens of one or more monitors: a band on every monitor the
// window covers, the scene drawn once into the primary monitor's band and shown scaled in
// the others.
#pragma once
#include <QRect>
#include <vector>

namespace display {

struct BandLayout {
  QRect drawing;               // the primary monitor's band, where the scene is drawn
  std::vector<QRect> mirrors;  // the picture scaled into each other monitor's band
};

// A monitor's band: as wide as the monitor, half as high (rounded down), centred vertically.
QRect BandOf(const QRect& monitor);

// The band layout of a window (in its own coordinates) over the given monitors (in the same
// coordinates as windowOnScreen). Only the parts of monitors the window covers count; with
// none, the window is one monitor. The primary monitor draws; without it, the largest part.
BandLayout LayOutBands(const QRect& windowOnScreen, const std::vector<QRect>& monitors, int primary);
}  // namespace display
