#include "assets/embedded_pictures.h"

#include <QtGlobal>

static void InitResources() {
  Q_INIT_RESOURCE(pictures);
}

namespace assets {
void InitialiseEmbeddedPictures() {
  static bool done = false;
  if (!done) InitResources();
  done = true;
}

QString PicturePath(const QString& name) {
  InitialiseEmbeddedPictures();
  return ":/pictures/" + name;
}

QImage TexturePicture(int index) {
  return QImage(PicturePath(QString("texture%1.jpg").arg(index, 2, 10, QChar('0'))));
}
}  // namespace assets
