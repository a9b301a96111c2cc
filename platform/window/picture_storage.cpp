/*
 * Writes a picture as a BMP file, and deletes files with unlink.
 */
#include "platform/window/picture_storage.h"

#include <unistd.h>

#include <QString>

namespace platform {
bool SavePictureAsBitmap(const QImage& picture, const std::string& path) {
  // A null picture writes nothing and reports failure.
  if (picture.isNull()) return false;
  return picture.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(path), "BMP");
}

bool DeleteFileA(const std::string& path) {
  // True only when unlink succeeds, so a file that is missing also gives false.
  return unlink(path.c_str()) == 0;
}
}  // namespace platform
