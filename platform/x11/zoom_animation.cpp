/*
 * Plays the caption animation as a frameless widget in the palette's highlight colour that
 * bypasses the window manager. The widget is moved through interpolated geometries, with non-input
 * events processed and a sleep between steps, so the call blocks until the rectangle arrives. A
 * process-wide observer set through SetAnimationObserver sees every call's rectangles first, even
 * calls that draw nothing. The pointer position is read here too, scaled to device pixels.
 */
#include "platform/x11/zoom_animation.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace platform {
namespace {
constexpr int kSteps = 12;
constexpr int kStepMs = 15;

// A function-local static exists on first use, whatever the static-initialisation order; an empty
// function means no observer.
std::function<void(const RECT&, const RECT&)>& Observer() {
  static std::function<void(const RECT&, const RECT&)> observer;
  return observer;
}
}  // namespace

void SetAnimationObserver(std::function<void(const RECT&, const RECT&)> observer) {
  Observer() = std::move(observer);
}

bool DrawAnimatedRects(HWND, int idAni, const RECT& from, const RECT& to) {
  if (Observer()) Observer()(from, to);
  // Only the caption kind is animated, and only in a widgets application; any other call returns
  // false after the observer has seen it.
  if (idAni != IDANI_CAPTION || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QWidget caption(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint);
  caption.setAttribute(Qt::WA_ShowWithoutActivating);
  QPalette p = caption.palette();
  p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Highlight));
  caption.setPalette(p);
  caption.setAutoFillBackground(true);
  // The rectangles are in device pixels and Qt geometry is not, so every coordinate is divided by
  // this ratio: at ratio 2 a 400-pixel-wide rectangle becomes a 200-wide widget.
  const qreal ratio = caption.devicePixelRatioF();
  const int captionHeight = 18;
  // Thirteen frames at t = 0, 1/12, …, 1, so about 195 ms of sleeping. At ratio 1 the height grows
  // from 1 to 19, and max keeps both sizes at least 1.
  for (int i = 0; i <= kSteps; ++i) {
    double t = double(i) / kSteps;
    auto lerp = [t](int a, int b) { return int(a + (b - a) * t); };
    int left = lerp(from.left, to.left), right = lerp(from.right, to.right), top = lerp(from.top, to.top);
    caption.setGeometry(int(left / ratio), int(top / ratio), std::max(1, int((right - left) / ratio)),
                        std::max(1, int(captionHeight * t / ratio) + 1));
    if (i == 0) caption.show();
    // Lets the widget show, move and repaint without handling keyboard or mouse input in the
    // middle of the animation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(kStepMs);
  }
  return true;
}

bool GetCursorPos(int* x, int* y) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || QGuiApplication::primaryScreen() == nullptr)
    return false;
  QPoint p = QCursor::pos();
  // The primary screen's ratio is used wherever the pointer is.
  qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  *x = int(p.x() * ratio);
  *y = int(p.y() * ratio);
  return true;
}
}  // namespace platform
