#include "display/band_layout.h"

#include <QSize>
#include <algorithm>

namespace display {
namespace {
// The drawn picture scaled to fit a band, its shape kept, centred in it.
QRect FitInto(const QSize& picture, const QRect& band) {
  if (picture.isEmpty()) return band;
  QSize fitted = picture.scaled(band.size(), Qt::KeepAspectRatio);
  return QRect(band.x() + (band.width() - fitted.width()) / 2, band.y() + (band.height() - fitted.height()) / 2,
               fitted.width(), fitted.height());
}
}  // namespace

QRect BandOf(const QRect& m) {
  const int height = m.height() / 2;
  return QRect(m.x(), m.y() + (m.height() - height) / 2, m.width(), height);
}

BandLayout LayOutBands(const QRect& window, const std::vector<QRect>& monitors, int primary) {
  std::vector<QRect> parts;
  int drawn = -1;
  for (size_t i = 0; i < monitors.size(); ++i) {
    QRect part = monitors[i].intersected(window);
    if (part.isEmpty()) continue;
    if (int(i) == primary) drawn = int(parts.size());
    parts.push_back(part.translated(-window.topLeft()));
  }
  if (parts.empty()) parts.push_back(QRect(QPoint(0, 0), window.size()));
  if (drawn < 0) {
    auto largest = std::max_element(parts.begin(), parts.end(), [](const QRect& a, const QRect& b) {
      return a.width() * a.height() < b.width() * b.height();
    });
    drawn = int(largest - parts.begin());
  }
  BandLayout layout;
  layout.drawing = BandOf(parts[size_t(drawn)]);
  for (size_t i = 0; i < parts.size(); ++i)
    if (int(i) != drawn) layout.mirrors.push_back(FitInto(layout.drawing.size(), BandOf(parts[i])));
  return layout;
}
}  // namespace display
