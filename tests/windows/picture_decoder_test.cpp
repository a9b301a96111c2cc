// The stored pictures through the Windows build's decoder, and the JPEGs it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/embedded_pictures.h"
#include "platform/desktop/picture_storage.h"

namespace {
std::vector<uint8_t> Bytes(const assets::StoredBytes& stored) { return {stored.begin(), stored.end()}; }

size_t MarkerAt(const std::vector<uint8_t>& jpeg, uint8_t marker) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
  return jpeg.size();
}
}  // namespace

TEST(PictureDecoder, EveryStoredPictureDecodes) {
  struct Expected {
    const char* name;
    int width, height;
  } pictures[] = {{"texture00.jpg", 252, 124}, {"texture03.jpg", 256, 256}, {"texture11.jpg", 1020, 1020},
                  {"preview.jpg", 152, 112},   {"banner.png", 400, 75},     {"hand.png", 32, 32}};
  for (const Expected& e : pictures) {
    std::optional<platform::Pixels> p = platform::DecodePicture(assets::Picture(e.name));
    ASSERT_TRUE(p) << e.name;
    EXPECT_EQ(p->width, e.width) << e.name;
    EXPECT_EQ(p->height, e.height) << e.name;
  }
  for (int i = 0; i <= 12; ++i) EXPECT_TRUE(platform::DecodePicture(assets::TexturePicture(i))) << i;
}

TEST(PictureDecoder, RefusesJpegsItsReaderCannotReadSafely) {
  const std::vector<uint8_t> good = Bytes(assets::TexturePicture(0));
  ASSERT_TRUE(platform::DecodePicture(good));
  // A Huffman table declaring more than 256 codes.
  std::vector<uint8_t> table = good;
  const size_t dht = MarkerAt(table, 0xC4);
  ASSERT_LT(dht + 21, table.size());
  std::fill(table.begin() + long(dht) + 5, table.begin() + long(dht) + 21, uint8_t(200));
  EXPECT_FALSE(platform::DecodePicture(table));
  // A scan coded with a DC table no segment defined (the reader would decode with whatever its
  // memory held).
  std::vector<uint8_t> undefined = good;
  const size_t scan = MarkerAt(undefined, 0xDA);
  ASSERT_LT(scan + 7, undefined.size());
  undefined[scan + 6] = uint8_t(0x30 | (undefined[scan + 6] & 15));
  EXPECT_FALSE(platform::DecodePicture(undefined));
  // A progressive frame.
  std::vector<uint8_t> progressive = good;
  progressive[MarkerAt(progressive, 0xC0) + 1] = 0xC2;
  EXPECT_FALSE(platform::DecodePicture(progressive));
  // The same behind fill bytes, which the reader skips before the start of the image.
  progressive.insert(progressive.begin(), 6, uint8_t(0xFF));
  EXPECT_FALSE(platform::DecodePicture(progressive));
  // A frame claiming 8000 x 8000 pixels: far more than any picture the program carries.
  std::vector<uint8_t> huge = good;
  const size_t frame = MarkerAt(huge, 0xC0);
  huge[frame + 5] = 0x1F, huge[frame + 6] = 0x40, huge[frame + 7] = 0x1F, huge[frame + 8] = 0x40;
  EXPECT_FALSE(platform::DecodePicture(huge));
  // Cut short.
  EXPECT_FALSE(platform::DecodePicture(std::vector<uint8_t>(good.begin(), good.begin() + 40)));
}

TEST(PictureDecoder, RefusesPngsWhoseChunksReachPastTheirEnd) {
  const std::vector<uint8_t> good = Bytes(assets::Picture("hand.png"));
  ASSERT_TRUE(platform::DecodePicture(good));
  size_t idat = 0;
  for (size_t i = 8; i + 8 <= good.size(); ++i)
    if (std::equal(good.begin() + long(i) + 4, good.begin() + long(i) + 8, "IDAT")) idat = i;
  ASSERT_NE(idat, 0u);
  // The image data claiming 1.5 GB: refused without making room for it.
  std::vector<uint8_t> claims = good;
  claims[idat] = 0x5D, claims[idat + 1] = 0x00, claims[idat + 2] = 0x00, claims[idat + 3] = 0x00;
  EXPECT_FALSE(platform::DecodePicture(claims));
  // No end chunk.
  EXPECT_FALSE(platform::DecodePicture(std::vector<uint8_t>(good.begin(), good.end() - 12)));
}
