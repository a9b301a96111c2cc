// Texture files are read as the bitmaps they are named, whatever their bytes look like.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/render/bitmap_reader.h"

using platform::DecodeBitmapFile;

namespace {
void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += char(v >> (8 * i));
}

// A bitmap file: the 14-byte file header, an information header of the given size (40, or
// 124 for version 5 with bit fields), a palette, and rows padded to four bytes.
std::string Bitmap(int width, int height, int bpp, const std::vector<uint32_t>& palette, const std::string& rows,
                   uint32_t compression = 0, int headerSize = 40, const std::vector<uint32_t>& masks = {}) {
  std::string info;
  Put(info, uint32_t(headerSize), 4);
  Put(info, uint32_t(width), 4);
  Put(info, uint32_t(height), 4);
  Put(info, 1, 2);
  Put(info, uint32_t(bpp), 2);
  Put(info, compression, 4);
  Put(info, uint32_t(rows.size()), 4);
  Put(info, 2835, 4);
  Put(info, 2835, 4);
  Put(info, uint32_t(palette.size()), 4);
  Put(info, 0, 4);
  for (uint32_t m : masks) Put(info, m, 4);
  info.resize(size_t(headerSize), '\0');
  std::string colours;
  for (uint32_t c : palette) Put(colours, c, 4);
  std::string file = "BM";
  const uint32_t offset = uint32_t(14 + info.size() + colours.size());
  Put(file, offset + uint32_t(rows.size()), 4);
  Put(file, 0, 4);
  Put(file, offset, 4);
  return file + info + colours + rows;
}

std::vector<uint32_t> Decode(const std::string& file) {
  std::optional<platform::Pixels> p = DecodeBitmapFile({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
  return p ? p->argb : std::vector<uint32_t>{};
}
}  // namespace

TEST(BitmapReader, ReadsTheBitmapsWindowsWrites) {
  // Two by two pictures: red, green on the top row, blue, white below, each as that kind of
  // file stores them (bottom row first unless the height is negative).
  const std::vector<uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const std::vector<uint32_t> palette = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"24-bit", Bitmap(2, 2, 24, {}, std::string("\xFF\0\0\xFF\xFF\xFF\0\0", 8) + std::string("\0\0\xFF\0\xFF\0\0\0", 8))},
      {"24-bit top-down", Bitmap(2, -2, 24, {}, std::string("\0\0\xFF\0\xFF\0\0\0", 8) + std::string("\xFF\0\0\xFF\xFF\xFF\0\0", 8))},
      {"32-bit", Bitmap(2, 2, 32, {}, std::string("\xFF\0\0\0\xFF\xFF\xFF\0\0\0\xFF\0\0\xFF\0\0", 16))},
      {"8-bit palette", Bitmap(2, 2, 8, palette, std::string("\2\3\0\0\0\1\0\0", 8))},
      {"4-bit palette", Bitmap(2, 2, 4, palette, std::string("\x23\0\0\0\x01\0\0\0", 8))},
      {"1-bit palette", Bitmap(2, 2, 1, {0x00FF0000, 0x0000FF00}, std::string("\x40\0\0\0\x40\0\0\0", 8))},
      {"16-bit 5-6-5 in a version 5 header",
       Bitmap(2, 2, 16, {}, std::string("\x1F\0\xFF\xFF\0\xF8\xE0\x07", 8), 3, 124, {0xF800, 0x07E0, 0x001F, 0})},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got = Decode(c.file);
    if (std::string(c.what) == "1-bit palette") {  // two colours only: red, green on both rows
      EXPECT_EQ(got, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00})) << c.what;
    } else {
      EXPECT_EQ(got, expected) << c.what;
    }
  }
}

TEST(BitmapReader, RefusesEveryOtherFormatAndDamagedHeaders) {
  const std::string good = Bitmap(2, 2, 24, {}, std::string(16, '\x40'));
  ASSERT_EQ(Decode(good).size(), 4u);
  std::string claimsMore = good;  // 30000 x 30000 pixels in 70 bytes
  claimsMore[18] = char(0x30), claimsMore[19] = char(0x75), claimsMore[22] = char(0x30), claimsMore[23] = char(0x75);
  std::string wider = good;  // 5000 x 5000: no longer than a side may be, but more than the bytes hold
  wider[18] = char(0x88), wider[19] = char(0x13), wider[22] = char(0x88), wider[23] = char(0x13);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c" "c\xf8\xcf\xc0\0\0\x03\x01\x01\0"
                          "\xc9\xfe\x92\xef\0\0\0\0IEND\xae\x42\x60\x82", 69)},
      {"JPEG", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\1\1\0\0\1\0\1\0\0\xFF\xD9", 22)},
      {"PPM", "P6\n2 2\n255\n" + std::string(12, '\x40')},
      {"XPM", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n"},
      {"XBM", "#define x_width 1\n#define x_height 1\nstatic char x_bits[] = {0x01};\n"},
      {"ICO", std::string("\0\0\1\0\1\0\1\1\0\0\1\0\x18\0", 14) + good.substr(14)},
      {"RLE8", Bitmap(2, 2, 8, {0x00FF0000}, std::string("\2\0\0\0\2\0\0\0\0\1", 10), 1)},
      {"more pixels than a side may have", claimsMore},
      {"more pixels than the bytes hold", wider},
      {"cut short", good.substr(0, 20)},
      {"empty", ""},
  };
  for (const Case& c : cases) EXPECT_TRUE(Decode(c.bytes).empty()) << c.what;
}
