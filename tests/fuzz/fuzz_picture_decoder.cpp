// The Windows build's decoder of the stored pictures (JPEG and PNG through stb_image), built
// here on Linux. What it promises: the pixels fill the picture and its density is known.
#include <cstdint>
#include <optional>

#include "tests/fuzz/require.h"
#include "platform/desktop/picture_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<platform::Pixels> picture = platform::DecodePicture({data, size});
  if (!picture) return 0;
  REQUIRE(picture->width > 0 && picture->height > 0 &&
          picture->argb.size() == size_t(picture->width) * size_t(picture->height));
  REQUIRE(picture->dotsPerMeterX > 0 && picture->dotsPerMeterY > 0);
  return 0;
}
