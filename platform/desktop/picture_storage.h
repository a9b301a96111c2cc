// Pictures: the stored ones decoded, written as bitmap files, and files deleted.
//
// Provided: a stored JPEG or PNG decoded to pixels (by the window system's own decoder:
// Qt's on Linux, stb_image's on Windows); pixels encoded as a Windows bitmap (24-bit,
// bottom-up, byte for byte what Qt's own bitmap writer gives); a file replacing another of
// that name; deletion of one file. Not provided: other formats, palettes.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/system/pixels.h"

namespace platform {
// The stored picture decoded; nothing when it is no picture the decoder reads.
std::optional<Pixels> DecodePicture(std::span<const uint8_t> stored);
// The bytes of the picture as a 24-bit bitmap file; empty for an empty picture.
std::vector<uint8_t> EncodeAsBitmap(const Pixels& picture);
// Writes the bytes as the file at path, replacing whatever stands at that name.
bool WriteWholeFile(const std::vector<uint8_t>& bytes, const std::string& path);
// Encodes and writes: false for an empty picture or a file that cannot be written.
bool SavePictureAsBitmap(const Pixels& picture, const std::string& path);
}  // namespace platform
