// Texture files as the program reads them: our bitmap reader, then our bitmap writer and the
// reader again. What they promise: the pixels fill the picture, and a picture written as a
// bitmap reads back as the same colours.
#include <cstdint>
#include <optional>
#include <span>

#include "tests/fuzz/require.h"
#include "platform/desktop/picture_storage.h"
#include "platform/render/bitmap_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<platform::Pixels> picture = platform::DecodeBitmapFile({data, size});
  if (!picture) return 0;
  REQUIRE(picture->width > 0 && picture->height > 0 &&
          picture->argb.size() == size_t(picture->width) * size_t(picture->height));
  const std::vector<uint8_t> written = platform::EncodeAsBitmap(*picture);
  const std::optional<platform::Pixels> again = platform::DecodeBitmapFile(written);
  REQUIRE(again && again->width == picture->width && again->height == picture->height);
  for (size_t i = 0; i < picture->argb.size(); ++i) REQUIRE((again->argb[i] & 0xFFFFFF) == (picture->argb[i] & 0xFFFFFF));
  return 0;
}
