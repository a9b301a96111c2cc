#include "platform/x11/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {
namespace {
class CursorDisplay {
 public:
  int Change(int delta) {
    bool wasHidden = count_ < 0;
    count_ += delta;
    bool hidden = count_ < 0;
    if (hidden != wasHidden && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      if (hidden) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
      else QGuiApplication::restoreOverrideCursor();
    }
    return count_;
  }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

CursorDisplay& TheCursor() {
  static CursorDisplay cursor;
  return cursor;
}
}  // namespace

int ShowCursor(bool show) {
  return TheCursor().Change(show ? 1 : -1);
}

int CursorDisplayCount() {
  return TheCursor().Count();
}

void ShowCursorUntilVisible() {
  while (ShowCursor(true) < 0) {
  }
}

void HideCursorUntilHidden() {
  while (ShowCursor(false) >= 0) {
  }
}
}  // namespace platform
