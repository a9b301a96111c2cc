// stb_image's bitmap reader (Debian's libstb-dev) built into this file alone, so that no
// other format's decoder is there to guess from the bytes, and the fuzzers see every branch.
#include "platform/render/bitmap_reader.h"

#include <climits>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384  // larger than any texture a device takes
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {
std::optional<Pixels> DecodeBitmapFile(std::span<const uint8_t> bytes) {
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M' || bytes.size() > size_t(INT_MAX)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // A header that claims more pixels than its bytes can hold (8 to a byte at the most) is
  // refused before anything is made for it.
  if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels) || width == 0 ||
      height == 0 || uint64_t(std::abs(width)) * uint64_t(std::abs(height)) > uint64_t(bytes.size()) * 8)  // top-down: negative
    return std::nullopt;
  stbi_uc* rgba = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
  if (rgba == nullptr || width <= 0 || height <= 0) {
    stbi_image_free(rgba);
    return std::nullopt;
  }
  Pixels p;
  p.width = width;
  p.height = height;
  p.argb.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < p.argb.size(); ++i) {
    const stbi_uc* px = rgba + 4 * i;
    p.argb[i] = uint32_t(px[3]) << 24 | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
  }
  stbi_image_free(rgba);
  return p;
}
}  // namespace platform
