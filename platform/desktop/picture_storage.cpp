// The stored pictures decoded by Qt (the Linux build).
#include <QImage>

#include "platform/desktop/picture_storage.h"

namespace platform {
std::optional<Pixels> DecodePicture(std::span<const uint8_t> stored) {
  // fromData takes the format from the bytes themselves, and anything it cannot decode gives a
  // null image and so nothing.
  QImage image = QImage::fromData(stored.data(), int(stored.size()));
  if (image.isNull()) return std::nullopt;
  // After conversion each pixel is one 32-bit word, but scan lines may carry padding, so rows are
  // copied one by one, width words each.
  image = image.convertToFormat(QImage::Format_ARGB32);
  Pixels p;
  p.width = image.width();
  p.height = image.height();
  p.dotsPerMeterX = image.dotsPerMeterX();
  p.dotsPerMeterY = image.dotsPerMeterY();
  p.argb.resize(size_t(p.width) * size_t(p.height));
  for (int y = 0; y < p.height; ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    std::copy(line, line + p.width, p.argb.begin() + ptrdiff_t(y) * p.width);
  }
  return p;
}
}  // namespace platform
