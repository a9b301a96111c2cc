#include "assets/embedded_pictures.h"

#include <QFileInfo>
#include <QtGlobal>

static void InitResources() {
  Q_INIT_RESOURCE(pictures);
}

namespace assets {
void InitialiseEmbeddedPictures() {
  static const bool done = (InitResources(), true);  // once, even when threads ask together
  (void)done;
}

QString PicturePath(const QString& name) {
  InitialiseEmbeddedPictures();
  return ":/pictures/" + name;
}

namespace {
QString TexturePicturePath(int index) {
  return PicturePath(QString("texture%1.jpg").arg(index, 2, 10, QChar('0')));
}
}  // namespace

QImage TexturePicture(int index) {
  return QImage(TexturePicturePath(index));
}

qint64 TexturePictureBytes(int index) {
  return QFileInfo(TexturePicturePath(index)).size();
}
}  // namespace assets
