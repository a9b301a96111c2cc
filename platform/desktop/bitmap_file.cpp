#include "platform/desktop/picture_storage.h"
#include "platform/system/file_replace.h"

namespace platform {
namespace {
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The 14-byte file header and the 40-byte information header of an uncompressed 24-bit
// bitmap stored bottom-up.
std::vector<uint8_t> BitmapHeaders(const Pixels& picture, uint32_t rowBytes) {
  const uint32_t pixelBytes = rowBytes * uint32_t(picture.height);
  std::vector<uint8_t> h;
  h.reserve(54);
  h.push_back('B');
  h.push_back('M');
  PutLe(h, 54 + pixelBytes, 4);
  PutLe(h, 0, 4);
  PutLe(h, 54, 4);
  PutLe(h, 40, 4);
  PutLe(h, uint32_t(picture.width), 4);
  PutLe(h, uint32_t(picture.height), 4);
  PutLe(h, 1, 2);   // planes
  PutLe(h, 24, 2);  // bits per pixel
  PutLe(h, 0, 4);   // no compression
  PutLe(h, pixelBytes, 4);
  PutLe(h, uint32_t(picture.dotsPerMeterX), 4);
  PutLe(h, uint32_t(picture.dotsPerMeterY), 4);
  PutLe(h, 0, 4);  // colours used
  PutLe(h, 0, 4);  // important colours
  return h;
}
}  // namespace

// Encoded here rather than by a library's bitmap writer: the scene's start-up writes a
// megapixel of texture this way on every run.
std::vector<uint8_t> EncodeAsBitmap(const Pixels& picture) {
  if (picture.empty()) return {};
  const uint32_t rowBytes = (uint32_t(picture.width) * 3 + 3) & ~3u;
  std::vector<uint8_t> data = BitmapHeaders(picture, rowBytes);
  const size_t headerBytes = data.size();
  data.resize(headerBytes + size_t(rowBytes) * size_t(picture.height), 0);
  uint8_t* out = data.data() + headerBytes;
  for (int y = picture.height - 1; y >= 0; --y, out += rowBytes) {
    const uint32_t* line = picture.argb.data() + size_t(y) * size_t(picture.width);
    for (int x = 0; x < picture.width; ++x) {
      out[3 * x] = uint8_t(line[x]);
      out[3 * x + 1] = uint8_t(line[x] >> 8);
      out[3 * x + 2] = uint8_t(line[x] >> 16);
    }
  }
  return data;
}

bool WriteWholeFile(const std::vector<uint8_t>& bytes, const std::string& path) {
  // Written beside and renamed into place: another run reading the file meanwhile sees the
  // old file or the new one, never half of one; a link standing at the name is replaced,
  // never written through.
  return ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SavePictureAsBitmap(const Pixels& picture, const std::string& path) {
  const std::vector<uint8_t> bytes = EncodeAsBitmap(picture);
  return !bytes.empty() && WriteWholeFile(bytes, path);
}
}  // namespace platform
