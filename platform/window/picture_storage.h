// Saving a stored picture as a bitmap file, and deleting files.
//
// Provided: a picture saved as a Windows bitmap (24-bit, bottom-up) replacing a file of
// that name; deletion of one file. Not provided: other formats, palettes.
#pragma once
#include <QImage>
#include <string>

namespace platform {
bool SavePictureAsBitmap(const QImage& picture, const std::string& path);
bool DeleteFileA(const std::string& path);
}  // namespace platform
