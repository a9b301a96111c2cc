/*
 * Computes the band layout from plain rectangles. Each monitor is clipped to the window and moved
 * into window coordinates, and one clipped part is chosen to draw in. Every other part gets the
 * drawn band scaled to fit its own band, with integer division rounding down throughout.
 */
#include "display/band_layout.h"

#include <algorithm>
#include <cstdint>

namespace display {
namespace {
Area Intersected(const Area& a, const Area& b) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that only touch or do not meet give an empty area.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

// The drawn picture scaled to fit a band, its shape kept, centred in it.
Area FitInto(const Area& picture, const Area& band) {
  // An empty picture fills the whole band, and the divisions below then always have nonzero width
  // and height.
  if (picture.Empty()) return band;
  // The band's whole height when the picture, so scaled, fits its width; else its whole width.
  int width = int(int64_t(band.height) * picture.width / picture.height), height = band.height;
  // For a 1920×540 picture in a 1280×512 band, 512·1920/540 = 1820 is too wide. The width becomes
  // 1280 and the height 1280·540/1920 = 360, centred 76 pixels down.
  if (width > band.width) {
    width = band.width;
    height = int(int64_t(band.width) * picture.height / picture.width);
  }
  return {band.x + (band.width - width) / 2, band.y + (band.height - height) / 2, width, height};
}
}  // namespace

Area BandOf(const Area& m) {
  const int height = m.height / 2;
  // A 1080-high monitor at y 0 gives a 540-high band starting at y 270.
  return {m.x, m.y + (m.height - height) / 2, m.width, height};
}

BandLayout LayOutBands(const Area& window, const std::vector<Area>& monitors, int primary) {
  std::vector<Area> parts;
  int drawn = -1;
  for (size_t i = 0; i < monitors.size(); ++i) {
    Area part = Intersected(monitors[i], window);
    if (part.Empty()) continue;
    // drawn indexes parts, not monitors, because monitors outside the window are skipped and shift
    // the positions.
    if (int(i) == primary) drawn = int(parts.size());
    parts.push_back({part.x - window.x, part.y - window.y, part.width, part.height});
  }
  // With no overlap at all, the whole window stands for one monitor.
  if (parts.empty()) parts.push_back({0, 0, window.width, window.height});
  if (drawn < 0) {
    // std::max_element returns the first of equal areas, so ties go to the earlier monitor.
    auto largest = std::max_element(parts.begin(), parts.end(), [](const Area& a, const Area& b) {
      return int64_t(a.width) * a.height < int64_t(b.width) * b.height;
    });
    drawn = int(largest - parts.begin());
  }
  BandLayout layout;
  layout.drawing = BandOf(parts[size_t(drawn)]);
  for (size_t i = 0; i < parts.size(); ++i)
    if (int(i) != drawn) layout.mirrors.push_back(FitInto(layout.drawing, BandOf(parts[i])));
  return layout;
}
}  // namespace display
