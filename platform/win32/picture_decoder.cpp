// The stored pictures decoded on Windows, by stb_image (JPEG baseline and progressive, PNG).
// The density a JPEG's JFIF header gives is kept, as Qt keeps it on Linux, so the bitmap files
// written from it carry the same header; without one, 96 pixels per inch as Qt assumes.
#include <cmath>

#include "platform/desktop/picture_storage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC  // the bitmap reader (bitmap_decoder.cpp) has its own copy
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {
namespace {
constexpr int kDefaultDotsPerMeter = 3780;  // 96 per inch

int DotsPerMeter(int units, int density) {
  if (density <= 0) return kDefaultDotsPerMeter;
  if (units == 1) return int(std::lround(density / 0.0254));  // per inch
  if (units == 2) return density * 100;                         // per centimetre
  return kDefaultDotsPerMeter;
}

// The density of a JFIF header right after the start of the image, if there is one.
void ReadJfifDensity(std::span<const uint8_t> b, Pixels& p) {
  p.dotsPerMeterX = p.dotsPerMeterY = kDefaultDotsPerMeter;
  if (b.size() < 18 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF || b[3] != 0xE0) return;
  if (b[6] != 'J' || b[7] != 'F' || b[8] != 'I' || b[9] != 'F' || b[10] != 0) return;
  const int units = b[13];
  p.dotsPerMeterX = DotsPerMeter(units, b[14] << 8 | b[15]);
  p.dotsPerMeterY = DotsPerMeter(units, b[16] << 8 | b[17]);
}
}  // namespace

std::optional<Pixels> DecodePicture(std::span<const uint8_t> stored) {
  if (stored.empty() || stored.size() > size_t(INT32_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgba = stbi_load_from_memory(stored.data(), int(stored.size()), &width, &height, &channels, 4);
  if (rgba == nullptr) return std::nullopt;
  Pixels p;
  p.width = width;
  p.height = height;
  ReadJfifDensity(stored, p);
  p.argb.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < p.argb.size(); ++i) {
    const stbi_uc* px = rgba + 4 * i;
    p.argb[i] = uint32_t(px[3]) << 24 | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
  }
  stbi_image_free(rgba);
  return p;
}
}  // namespace platform
