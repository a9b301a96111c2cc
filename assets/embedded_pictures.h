// The pictures compiled into the program.
#pragma once
#include <QImage>
#include <QString>

namespace assets {
// Makes the compiled-in pictures reachable (a static library's resources need it once).
void InitialiseEmbeddedPictures();
// ":/pictures/<name>", e.g. "texture03.jpg", "banner.png".
QString PicturePath(const QString& name);
// Texture picture i (0 .. 12) of the scene.
QImage TexturePicture(int index);
// The size in bytes of texture picture i as stored (compressed).
qint64 TexturePictureBytes(int index);
}  // namespace assets
