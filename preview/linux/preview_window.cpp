/*
 * Builds the preview as a black, frameless widget holding an embedded picture. Show then moves its
 * native window inside the host X window, sizes it to the host's area and starts watching the
 * host. The host's end is noticed in two ways: a HostWindowWatch told by the X server, and a timer
 * polling IsWindow every 250 ms. Either one exits the application. Show has to follow
 * construction, because the reparenting needs the native window that winId creates.
 */
#include "preview/linux/preview_window.h"

#include <QApplication>
#include <QPixmap>
#include <QWindow>

#include "assets/embedded_pictures.h"
#include "platform/system/debug_log.h"
#include "platform/x11/x11_windows.h"

namespace preview {
namespace {
constexpr int kHostWatchMs = 250;
}

PreviewWindow::PreviewWindow(uint32_t host) : QWidget(nullptr, Qt::FramelessWindowHint), host_(host) {
  setWindowTitle(kCaption);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  imgPrev_ = new QLabel(this);
  imgPrev_->setObjectName("previewPicture");
  imgPrev_->setScaledContents(true);  // the picture fills an area of any size
  const assets::StoredBytes picture = assets::Picture("preview.jpg");
  QPixmap pixmap;
  // If decoding fails the pixmap stays null, the label shows nothing and the black background
  // remains.
  pixmap.loadFromData(picture.data(), uint(picture.size()));
  imgPrev_->setPixmap(pixmap);
  // A first size only; resizeEvent fits the label to the whole widget once Show sizes it.
  imgPrev_->setGeometry(0, 0, 152, 112);
}

bool PreviewWindow::Show() {
  platform::RECT r;
  if (host_ == 0 || !platform::GetWindowRect(host_, &r)) {
    platform::DebugSkip("preview", "the host is not a window");
    return false;
  }
  QWindow* parent = QWindow::fromWinId(WId(host_));
  // Forces the native window into being, so windowHandle() is not null for the reparenting.
  winId();
  windowHandle()->setParent(parent);
  const qreal ratio = devicePixelRatioF();
  // The host rectangle is in device pixels: a 304×224 host at ratio 2 gives a 152×112 widget.
  setGeometry(0, 0, int((r.right - r.left) / ratio), int((r.bottom - r.top) / ratio));
  show();
  WatchHost();
  return true;
}

void PreviewWindow::resizeEvent(QResizeEvent*) {
  imgPrev_->setGeometry(rect());
}

void PreviewWindow::WatchHost() {
  // Told by the server as the window goes (its id may soon name another client's window),
  // and looked at besides.
  auto end = [] {
    platform::DebugSkip("preview", "the host window is gone; ending");
    QApplication::exit(0);
  };
  // The watch also gets our own window id; hostEnd_ keeps it alive as long as the widget.
  hostEnd_ = std::make_unique<platform::HostWindowWatch>(host_, uint32_t(winId()), end);
  connect(&hostWatch_, &QTimer::timeout, this, [this, end] {
    // Polling also catches an end that the server notice missed.
    if (!platform::IsWindow(host_)) end();
  });
  hostWatch_.start(kHostWatchMs);
}

std::unique_ptr<PreviewWindow> StartPreview(uint32_t host) {
  auto preview = std::make_unique<PreviewWindow>(host);
  if (!preview->Show()) return nullptr;
  return preview;
}
}  // namespace preview
