#include "platform/x11/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {
namespace {
class CursorDisplay {
 public:
  int Change(int delta) {
    count_ += delta;
    Apply();
    return count_;
  }
  int Count() const { return count_; }

  // The count may change before the application exists (a saver run hides the pointer
  // first thing): the blank pointer is then put up once there is an application.
  void Apply() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const bool hidden = count_ < 0;
    if (hidden == blankShown_) return;
    if (hidden) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else QGuiApplication::restoreOverrideCursor();
    blankShown_ = hidden;
  }

 private:
  int count_ = 0;
  bool blankShown_ = false;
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

void ApplyCursorDisplayCount() {
  TheCursor().Apply();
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
