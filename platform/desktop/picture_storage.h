// Saving a stored picture as a bitmap file, and deleting files.
//
// Provided: a picture saved as a Windows bitmap (24-bit, bottom-up) replacing a file of
// that name; deletion of one file. Not provided: other formats, palettes.
#pragma once
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
// The bytes of the picture as a 24-bit bitmap file; empty for a null picture.
std::vector<uint8_t> EncodeAsBitmap(const QImage& picture);
// Writes the bytes as the file at path, replacing a file of that name.
bool WriteWholeFile(const std::vector<uint8_t>& bytes, const std::string& path);
// Both: false for a null picture or a file that cannot be written.
bool SavePictureAsBitmap(const QImage& picture, const std::string& path);
bool DeleteFileA(const std::string& path);
}  // namespace platform
