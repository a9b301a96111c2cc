// The stored pictures decoded on Windows, by stb_image (sequential JPEG, PNG).
// The density a JPEG's JFIF header gives is kept, as Qt keeps it on Linux, so the bitmap files
// written from it carry the same header; without one, 96 pixels per inch as Qt assumes.
#include <algorithm>
#include <cmath>

#include "platform/desktop/picture_storage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC  // the bitmap reader (bitmap_decoder.cpp) has its own copy
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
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
constexpr int64_t kLargestPicturePixels = 4 << 20;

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

// Whether every component of a scan (its header: the count, then selector and tables of each)
// is coded with a DC and an AC table that a segment before it defined (`definedTables`: bits
// 0-3 the DC tables 0-3, bits 4-7 the AC tables).
bool ScanTablesDefined(std::span<const uint8_t> header, unsigned definedTables) {
  if (header.empty()) return false;
  const size_t components = header[0];
  if (header.size() < 1 + 2 * components) return false;
  for (size_t c = 0; c < components; ++c) {
    const unsigned tables = header[2 + 2 * c], dc = tables >> 4, ac = tables & 15;
    if (dc > 3 || ac > 3 || !(definedTables >> dc & 1) || !(definedTables >> (4 + ac) & 1)) return false;
  }
  return true;
}

// Whether a JPEG is one stb_image 2.27 (Debian 12's) reads safely: a sequential (baseline or
// extended) frame, every Huffman table of at most 256 codes, every scan coded with tables
// defined before it. That version writes past its tables for a table that declares more (its
// successor checks it), decodes with whatever memory an undefined table holds, and its
// progressive decoder has faults of its own; the program's pictures are all baseline.
// Anything that is not a JPEG is left to the PNG reader.
bool SafeForJpegReader(std::span<const uint8_t> b) {
  // The reader takes any run of fill bytes (0xFF) before the start-of-image marker.
  size_t at = 0;
  while (at < b.size() && b[at] == 0xFF) ++at;
  if (at == 0 || at == b.size() || b[at] != 0xD8) return true;
  ++at;
  unsigned definedTables = 0;  // as ScanTablesDefined reads it
  while (at + 2 <= b.size()) {
    if (b[at] != 0xFF) return false;
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // fill, lone markers
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9) return true;
    if (at + 4 > b.size()) return false;
    const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
    if (length < 2 || at + 2 + length > b.size()) return false;
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC &&
        marker != 0xC0 && marker != 0xC1)
      return false;  // progressive, lossless, arithmetic coding
    if (marker == 0xC4) {
      for (size_t t = at + 4; t < at + 2 + length;) {
        if (t + 17 > at + 2 + length) return false;
        size_t codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += b[t + i];
        if (codes > 256) return false;
        const unsigned tableClass = b[t] >> 4, tableId = b[t] & 15;
        if (tableClass <= 1 && tableId <= 3) definedTables |= 1u << (tableClass * 4 + tableId);
        t += 17 + codes;
      }
    }
    const std::span<const uint8_t> segment = b.subspan(at + 4, length - 2);
    at += 2 + length;
    if (marker == 0xDA) {  // a scan: its tables, then its coded data up to the next marker
      if (!ScanTablesDefined(segment, definedTables)) return false;
      while (at + 1 < b.size() && !(b[at] == 0xFF && b[at + 1] != 0 && (b[at + 1] < 0xD0 || b[at + 1] > 0xD7))) ++at;
    }
  }
  return false;
}

// Whether every chunk of a PNG lies inside the file. The reader makes room for a chunk's
// image data by the length the chunk claims before reading it: a few bytes could claim
// gigabytes. Anything that is not a PNG is left to the JPEG reader.
bool SafeForPngReader(std::span<const uint8_t> b) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 8 || !std::equal(kSignature, kSignature + 8, b.begin())) return true;
  size_t at = 8;
  while (at + 12 <= b.size()) {
    const size_t length = size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3];
    if (length > b.size() - at - 12) return false;
    if (std::equal(b.begin() + long(at) + 4, b.begin() + long(at) + 8, "IEND")) return true;
    at += 12 + length;
  }
  return false;
}
}  // namespace

std::optional<Pixels> DecodePicture(std::span<const uint8_t> stored) {
  if (stored.empty() || stored.size() > size_t(INT32_MAX) || !SafeForJpegReader(stored) || !SafeForPngReader(stored))
    return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // The program's pictures are at most a megapixel: a header that claims far more is refused
  // before anything is made for it (a few bytes can claim gigabytes).
  if (!stbi_info_from_memory(stored.data(), int(stored.size()), &width, &height, &channels) ||
      int64_t(width) * int64_t(height) > kLargestPicturePixels)
    return std::nullopt;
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
