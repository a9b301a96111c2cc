// The texture loading path up to the upload: decoding a bitmap file and converting it.
#include <QImage>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QImage image;
  if (image.loadFromData(data, int(size), "BMP")) {
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    volatile uint8_t first = rgba.isNull() ? 0 : rgba.constBits()[0];
    (void)first;
  }
  return 0;
}
