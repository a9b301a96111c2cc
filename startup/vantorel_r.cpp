/*
 * Shows the preview picture inside a host window given by its handle. The frameless widget, black
 * behind the picture, becomes a child of the host's native window and takes the host's size. Show
 * returns false without showing anything when the host is not a window, and StartPreview then
 * gives null. Once shown, a 250 ms timer ends the application as soon as the host is gone.
 */
#include "startup/vantorel_r.h"

#include <QApplication>
#include <QPixmap>
#include <QWindow>

#include "assets/embedded_pictures.h"
#include "platform/window/debug_log.h"
#include "platform/window/x11_windows.h"

namespace startup {
namespace {
constexpr int kHostWatchMs = 250;
}

Vantorel_R::Vantorel_R(uint32_t host) : QWidget(nullptr, Qt::FramelessWindowHint), host_(host) {
  setWindowTitle(kCaption);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  imgPrev_ = new QLabel(this);
  imgPrev_->setObjectName("Img_Prev");
  imgPrev_->setScaledContents(true);  // the picture fills an area of any size
  imgPrev_->setPixmap(QPixmap(assets::PicturePath("preview.jpg")));
  imgPrev_->setGeometry(0, 0, 152, 112);
}

bool Vantorel_R::Show() {
  platform::RECT r;
  if (host_ == 0 || !platform::GetWindowRect(host_, &r)) {
    platform::DebugSkip("preview", "the host is not a window");
    return false;
  }
  QWindow* parent = QWindow::fromWinId(WId(host_));
  // Forces a native window, so that windowHandle() is not null when it is reparented on the next
  // line.
  winId();
  windowHandle()->setParent(parent);
  const qreal ratio = devicePixelRatioF();
  // The host's rectangle is in device pixels and the widget's geometry is logical, so a host 304
  // wide at ratio 2 gives a width of 152.
  setGeometry(0, 0, int((r.right - r.left) / ratio), int((r.bottom - r.top) / ratio));
  show();
  WatchHost();
  return true;
}

void Vantorel_R::resizeEvent(QResizeEvent*) {
  // Keeps the scaled picture filling the whole widget at every size.
  imgPrev_->setGeometry(rect());
}

void Vantorel_R::WatchHost() {
  connect(&hostWatch_, &QTimer::timeout, this, [this] {
    if (!platform::IsWindow(host_)) {
      platform::DebugSkip("preview", "the host window is gone; ending");
      QApplication::exit(0);
    }
  });
  hostWatch_.start(kHostWatchMs);
}

std::unique_ptr<Vantorel_R> StartPreview(uint32_t host) {
  auto preview = std::make_unique<Vantorel_R>(host);
  if (!preview->Show()) return nullptr;
  return preview;
}
}  // namespace startup
