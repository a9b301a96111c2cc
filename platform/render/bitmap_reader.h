// Texture files read as what they are named: Windows bitmaps, by the same reader on both
// systems.
//
// Provided: uncompressed 1-, 4-, 8-, 16-, 24- and 32-bit bitmaps, bit fields, top-down
// rows, the OS/2 and the version 4 and 5 headers. Refused: a file named .bmp that holds a
// PNG, a JPEG or any other format (no decoder guesses the format from the bytes), RLE
// compression, a picture of no pixels, a header that claims more pixels than its bytes can hold, a side longer
// than 16384 pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/system/pixels.h"

namespace platform {
std::optional<Pixels> DecodeBitmapFile(std::span<const uint8_t> bytes);

// A texture file larger than this is not read (the largest picture is 3 MB).
inline constexpr size_t kLargestTextureFile = 64u << 20;
}  // namespace platform
