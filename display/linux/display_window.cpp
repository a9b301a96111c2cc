#include "display/linux/display_window.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/device_choice.h"
#include "display/linux/key_codes.h"
#include "platform/desktop/termination.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/ticks.h"
#include "platform/x11/cursor.h"
#include "platform/x11/desktop_monitors.h"
#include "platform/x11/input_grab.h"
#include "platform/x11/saver_flag.h"
#include "platform/x11/screen_colours.h"
#include "platform/x11/x11_windows.h"
#include "scene/scene_build.h"
#include "scene/texture_file_names.h"
#include "scene/texture_files.h"

namespace display {

// Another monitor's band: the picture drawn in the primary monitor's band, scaled.
class MirrorBand : public QWidget {
 public:
  explicit MirrorBand(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  void Show(const QImage& picture) {
    picture_ = picture;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (picture_.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(rect(), picture_);
  }

 private:
  QImage picture_;
};

namespace {
constexpr int kSightCheckMs = 250;

Area AreaOf(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}
QRect RectOf(const Area& a) {
  return QRect(a.x, a.y, a.width, a.height);
}

int KeyCodeOf(const QKeyEvent* e) {
  return WindowsKeyCodeOf(e->key());
}

}  // namespace

DisplayWindow::DisplayWindow(core::ProcessState& state, music::MusicPlayer& music, scene::RandomSequence& random)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint),
      state_(state), session_(state, music, random, *this) {
  setWindowTitle(kCaption);
  setMouseTracking(true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  drawingArea_ = new QWidget(this);
  drawingArea_->setObjectName("drawingArea");
  drawingArea_->setMouseTracking(true);
  drawingArea_->setFocusPolicy(Qt::StrongFocus);
  drawingArea_->installEventFilter(this);
  frameTimer.setTimerType(Qt::PreciseTimer);
  frameTimer.setInterval(DisplaySession::kFrameIntervalMs);
  connect(&frameTimer, &QTimer::timeout, this, [this] { RenderFrame(); });
  cdMonitorTimer.setInterval(DisplaySession::kCdMonitorIntervalMs);
  connect(&cdMonitorTimer, &QTimer::timeout, this, [this] { session_.CdMonitorTick(); });
  mp3RepeatTimer.setInterval(DisplaySession::kMp3RepeatIntervalMs);
  connect(&mp3RepeatTimer, &QTimer::timeout, this, [this] { session_.Mp3RepeatTick(); });
}

DisplayWindow::~DisplayWindow() {
  platform::SetSaverRunningListener(nullptr);
}

void DisplayWindow::EmbedIn(uint32_t hostWindow, bool playMusic) {
  host_ = hostWindow;
  playMusic_ = playMusic;
}

void DisplayWindow::Load() {
  // From the first step on, a run ended from outside goes through the same unload and leaves
  // the desktop as it was (a signal during the load is handled once the load has finished).
  platform::OnTerminationRequest([this](int) {
    if (!host_) platform::GiveDesktopBack();
    Unload();
    EndProcess(0);
  });
  // A request to end during the load does not wait for its end (a slow disk or driver): half
  // a second later the run ends from outside the load, its texture files deleted.
  const platform::EndEvenWhileBusy endDuringLoad(
      [folder = state_.DataFolder()] { scene::DeleteTextureFiles(folder); }, std::chrono::milliseconds(500));
  platform::LowerOwnPriority();
  winId();  // the native window exists from here on, for the device and the grabs
  if (std::optional<QRect> hostArea = HostArea()) {
    windowHandle()->setParent(QWindow::fromWinId(WId(host_)));
    setGeometry(QRect(QPoint(0, 0), hostArea->size()));
  } else if (host_) {
    std::fprintf(stderr, "tessarin: window %u cannot be drawn in\n", host_);
    EndProcess(1);
    return;
  } else {
    setGeometry(DesktopArea());  // every monitor
  }
  // The bars are filled by the X server: painting them ourselves would need a buffer the
  // size of the screen (the band and the other monitors' pictures cover the rest).
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_OpaquePaintEvent);
  drawingArea_->setAttribute(Qt::WA_NoSystemBackground);
  platform::PaintBackgroundBlack(uint32_t(winId()));
  // A screen of few colours (8-bit PseudoColor) shows nothing the toolkit or OpenGL paints:
  // said once, and the run ends as it does without a device.
  if (std::optional<std::string> why = platform::WhyTheScreenCannotShowTheScene()) {
    std::fprintf(stderr, "tessarin: the scene cannot be shown on this screen: %s\n", why->c_str());
    if (!host_) platform::GiveDesktopBack();
    EndProcess(1);
    return;
  }
  PlaceDrawingArea();
  if (!session_.Load(playMusic_)) {
    // No device of either kind: leave the desktop as it was and say why.
    std::fprintf(stderr, "tessarin: no rendering device could be created on this display\n");
    Unload();
    if (!host_) platform::GiveDesktopBack();
    EndProcess(1);
    return;
  }
  if (host_) {
    ShowInHost();
  } else {
    drawingArea_->setFocus();
    showNormal();
    raise();
    platform::TakeKeyboardFocus(platform::HWND(winId()));
    activateWindow();
    HoldGrabWhileSaverRuns();
  }
  // Nothing is drawn while nobody can see it: a monitor powered down, a window wholly
  // covered or hidden. Coverage is told at once; map state and power are looked at 4 times a second.
  sight_ = std::make_unique<platform::SightWatch>(windowHandle());
  sight_->onChange = [this] { FollowSight(); };
  connect(&sightCheck_, &QTimer::timeout, this, [this] { FollowSight(); });
  sightCheck_.start(kSightCheckMs);
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    WatchScreen(screen);
    QTimer::singleShot(0, this, [this] { FollowScreens(); });
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, [this] { QTimer::singleShot(0, this, [this] { FollowScreens(); }); });
}

void DisplayWindow::WatchScreen(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, [this] { FollowScreens(); });
}

void DisplayWindow::ShowInHost() {
  show();
  // The host decides when the run ends; when its window goes, so does the run, as soon as
  // the server says so (its id may soon name another client's window). When it resizes its
  // window, the band is laid out again for the new size.
  hostEnd_ = std::make_unique<platform::HostWindowWatch>(
      host_, uint32_t(winId()), [this] { QTimer::singleShot(0, this, [this] { EndWithHostWindow(); }); });
  connect(&hostWatch_, &QTimer::timeout, this, [this] {
    std::optional<QRect> hostArea = HostArea();
    if (!hostArea) {
      EndWithHostWindow();
      return;
    }
    const QSize size = hostArea->size();
    if (size == this->size() || size.isEmpty()) return;
    resize(size);
    FollowScreens();
  });
  hostWatch_.start(250);
}

void DisplayWindow::EndWithHostWindow() {
  platform::DebugSkip("display", "the host window is gone; ending");
  Unload();
  EndProcess(0);
}

QRect DisplayWindow::DesktopArea() {
  QRect area;
  for (const QRect& monitor : platform::CurrentDesktopMonitors().areas) area |= monitor;
  return area;
}

std::optional<QRect> DisplayWindow::HostArea() const {
  // The host's window on the screen, in our (logical) pixels; nothing when it is gone.
  platform::RECT r;
  if (!host_ || !platform::GetWindowRect(host_, &r)) return std::nullopt;
  const qreal ratio = devicePixelRatioF();
  return QRect(int(r.left / ratio), int(r.top / ratio), int((r.right - r.left) / ratio), int((r.bottom - r.top) / ratio));
}

QRect DisplayWindow::WindowOnScreen() const {
  return HostArea().value_or(QRect(pos(), size()));
}

void DisplayWindow::PlaceDrawingArea() {
  // A band on every monitor the window covers (the screen, or the host's window): as wide as
  // the monitor, half as high, centred vertically. The scene is drawn once, in the primary
  // monitor's band; the others show that picture scaled.
  const platform::DesktopMonitors desktop = platform::CurrentDesktopMonitors();
  std::vector<Area> monitors;
  for (const QRect& monitor : desktop.areas) monitors.push_back(AreaOf(monitor));
  const BandLayout layout = LayOutBands(AreaOf(WindowOnScreen()), monitors, desktop.primary);
  drawingArea_->setGeometry(RectOf(layout.drawing));
  while (mirrors_.size() > layout.mirrors.size()) {
    delete mirrors_.back();
    mirrors_.pop_back();
  }
  while (mirrors_.size() < layout.mirrors.size()) mirrors_.push_back(new MirrorBand(this));
  for (size_t i = 0; i < mirrors_.size(); ++i) {
    mirrors_[i]->setGeometry(RectOf(layout.mirrors[i]));
    mirrors_[i]->show();
  }
  if (device_) device_->CaptureFrames(!mirrors_.empty());  // the picture the mirrors show
}

void DisplayWindow::FollowScreens() {
  // Monitors added, removed, resized or turned: the window and its bands are laid out again.
  if (session_.Unloaded()) return;
  if (!host_) setGeometry(DesktopArea());
  PlaceDrawingArea();
  if (device_ && device_->FollowAreaSize(drawingArea_->size())) {
    const QSize area = drawingArea_->size() * devicePixelRatioF();
    session_.ResizeView(area.width(), area.height());
  }
}

void DisplayWindow::HoldGrabWhileSaverRuns() {
  platform::SetSaverRunningListener([this](bool running) {
    grabWanted_ = running;
    if (!running && grabHeld_) {
      platform::ReleaseInput(windowHandle());
      grabHeld_ = false;
    }
    if (running && !grabHeld_) grabHeld_ = platform::GrabInput(windowHandle());
  });
}

bool DisplayWindow::CreateDevice(scene::DisplayFields& fields) {
  d3dx_ = platform::gl::CreateD3DX();
  for (RenderDevice kind : DevicesToTry()) {
    std::string why;
    device_ = platform::gl::GlDevice::Create(drawingArea_, kind == RenderDevice::Hardware ? platform::gl::DeviceKind::Hardware
                                                                                       : platform::gl::DeviceKind::Reference,
                                             &why);
    if (device_) break;
    platform::DebugSkip("device", std::string(NameOf(kind)) + " device not available: " + why);
  }
  if (!device_) return false;
  device_->onExposed = [this] {
    RenderFrame();
    FollowSight();
  };
  device_->onInput = [this](QEvent* e) { HandleAreaInput(e); };
  device_->CaptureFrames(!mirrors_.empty());  // the picture the other monitors show
  fields.Device = device_.get();
  fields.D3DX = d3dx_.get();
  return true;
}

void DisplayWindow::ReleaseDevice(scene::DisplayFields& fields) {
  fields.Device = nullptr;
  device_.reset();
  fields.D3DX = nullptr;
  d3dx_.reset();
}

std::pair<int, int> DisplayWindow::AreaPixels() {
  const QSize area = drawingArea_->size() * devicePixelRatioF();
  return {area.width(), area.height()};
}

QTimer& DisplayWindow::TimerOf(DisplayTimer timer) {
  switch (timer) {
    case DisplayTimer::CdMonitor: return cdMonitorTimer;
    case DisplayTimer::Mp3Repeat: return mp3RepeatTimer;
    case DisplayTimer::Frame: break;
  }
  return frameTimer;
}

void DisplayWindow::RunTimer(DisplayTimer timer, bool run) {
  QTimer& t = TimerOf(timer);
  if (run) t.start();
  else t.stop();
}

bool DisplayWindow::TimerRunning(DisplayTimer timer) {
  return TimerOf(timer).isActive();
}

int DisplayWindow::ShowCursor(bool show) {
  return platform::ShowCursor(show);
}

void DisplayWindow::SetSaverRunning(bool running) {
  platform::SetSaverRunning(running);
}

bool DisplayWindow::VerifyPassword() {
  // A run with the password on is locked by the lock's own process, which asks for the
  // password; this window never lets such a run end by itself.
  return false;
}

void DisplayWindow::FollowSight() {
  if (session_.Unloaded() || !sight_) return;
  const bool seen = sight_->Seen();
  if (seen && !frameTimer.isActive()) {
    frameTimer.start();
    RenderFrame();  // at once; the clock catches the motion up as after any gap
  } else if (!seen && frameTimer.isActive()) {
    frameTimer.stop();
  }
}

void DisplayWindow::RenderFrame() {
  if (session_.Unloaded() || !device_) return;
  // The host's window (and ours inside it) may have gone since the last look.
  if (host_ && !platform::WindowExists(host_)) {
    EndWithHostWindow();
    return;
  }
  if (grabWanted_ && !grabHeld_) grabHeld_ = platform::GrabInput(windowHandle());  // retried until held
  session_.RenderFrame();
  if (!mirrors_.empty()) {
    const QImage picture = device_->GrabFrame();
    for (MirrorBand* mirror : mirrors_) mirror->Show(picture);
  }
}

void DisplayWindow::Unload() {
  sightCheck_.stop();
  session_.Unload();
}

void DisplayWindow::EndProcess(int code) {
  std::fflush(nullptr);
  _exit(code);  // no further event handler runs, and nothing draws on a released device
}

void DisplayWindow::HandleAreaInput(QEvent* e) {
  if (host_) return;  // in another program's window, input is that program's business
  switch (e->type()) {
    case QEvent::KeyPress: session_.KeyDown(KeyCodeOf(static_cast<QKeyEvent*>(e))); break;
    case QEvent::MouseButtonPress: session_.AreaMouseDown(); break;
    case QEvent::MouseMove: {
      QPointF p = static_cast<QMouseEvent*>(e)->position();
      session_.AreaMouseMove(float(p.x()), float(p.y()));
      break;
    }
    default: break;
  }
}

void DisplayWindow::keyPressEvent(QKeyEvent* e) {
  if (!host_) session_.KeyDown(KeyCodeOf(e));
}

void DisplayWindow::mousePressEvent(QMouseEvent*) {
  if (!host_) session_.WindowMouseDown();
}

void DisplayWindow::mouseMoveEvent(QMouseEvent* e) {
  if (!host_) session_.WindowMouseMove(float(e->position().x()), float(e->position().y()));
}

void DisplayWindow::closeEvent(QCloseEvent* e) {
  // A close from outside ends the run like a key: a locked run still asks for the password.
  e->ignore();
  if (!host_) session_.EndSession();
}

bool DisplayWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == drawingArea_) {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
        HandleAreaInput(e);
        return true;
      case QEvent::Paint:
        RenderFrame();
        return false;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, e);
}
}  // namespace display
