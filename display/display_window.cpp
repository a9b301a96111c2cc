#include "display/display_window.h"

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

#include "display/key_codes.h"
#include "platform/desktop/termination.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/ticks.h"
#include "platform/x11/cursor.h"
#include "platform/x11/input_grab.h"
#include "platform/x11/saver_flag.h"
#include "platform/x11/x11_windows.h"
#include "scene/scene_build.h"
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
constexpr int kRenderIntervalMs = 10;
constexpr int kCdMonitorIntervalMs = 200;
constexpr int kMp3CheckIntervalMs = 1000;
constexpr int kSightCheckMs = 250;

int KeyCodeOf(const QKeyEvent* e) {
  return WindowsKeyCodeOf(e->key());
}

std::vector<platform::gl::DeviceKind> DeviceKindsToTry() {
  const char* choice = std::getenv("TESSARIN_DEVICE");
  using K = platform::gl::DeviceKind;
  if (choice && std::strcmp(choice, "hardware") == 0) return {K::Hardware};
  if (choice && std::strcmp(choice, "reference") == 0) return {K::Reference};
  return {K::Hardware, K::Reference};
}
}  // namespace

DisplayWindow::DisplayWindow(core::ProcessState& state, music::MusicPlayer& music, scene::RandomSequence& random)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint),
      state_(state), music_(music), random_(random),
      frame_(fields_, state.settings, [] { return platform::GetTickCount(); }) {
  setWindowTitle(kCaption);
  setMouseTracking(true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  drawingArea_ = new QWidget(this);
  drawingArea_->setObjectName("drawingArea");
  drawingArea_->setMouseTracking(true);
  drawingArea_->setFocusPolicy(Qt::StrongFocus);
  drawingArea_->installEventFilter(this);
  frameTimer.setTimerType(Qt::PreciseTimer);
  frameTimer.setInterval(kRenderIntervalMs);
  connect(&frameTimer, &QTimer::timeout, this, [this] { RenderFrame(); });
  cdMonitorTimer.setInterval(kCdMonitorIntervalMs);
  connect(&cdMonitorTimer, &QTimer::timeout, this, [this] {
    music_.MonitorCd();
    if (!music_.CdMonitorActive) cdMonitorTimer.stop();  // the monitor switched itself off
  });
  mp3RepeatTimer.setInterval(kMp3CheckIntervalMs);
  connect(&mp3RepeatTimer, &QTimer::timeout, this, [this] { music_.RepeatMp3(); });
}

DisplayWindow::~DisplayWindow() {
  platform::SetSaverRunningListener(nullptr);
}

void DisplayWindow::EmbedIn(uint32_t hostWindow, bool playMusic) {
  host_ = hostWindow;
  playMusic_ = playMusic;
}

QSize DisplayWindow::DevicePixelSize() const {
  return size() * devicePixelRatioF();
}

void DisplayWindow::Load() {
  // From the first step on, a run ended from outside goes through the same unload and leaves
  // the desktop as it was (a signal during the load is handled once the load has finished).
  platform::OnTerminationRequest([this](int) {
    if (!host_) platform::GiveDesktopBack();
    Unload();
    EndProcess(0);
  });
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
  PlaceDrawingArea();
  scene::ClaimTextureFiles(state_.ProgramFolder());
  scene::WriteTextureFiles(state_.ProgramFolder());
  scene::DeleteTextureFilesAtExit(state_.ProgramFolder());
  if (!InitDevice()) {
    // No device of either kind: leave the desktop as it was and say why.
    std::fprintf(stderr, "tessarin: no rendering device could be created on this display\n");
    Unload();
    if (!host_) platform::GiveDesktopBack();
    EndProcess(1);
    return;
  }
  device_->CaptureFrames(!mirrors_.empty());  // the picture the other monitors show
  scene::BuildScene(fields_, random_, state_.ProgramFolder());
  CreateLabelFont();
  QSize area = drawingArea_->size() * devicePixelRatioF();
  frame_.SetupCamera(area.width(), area.height());
  frame_.ArmViewpoint();
  if (playMusic_) StartMusic();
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
  frameTimer.start();
}

void DisplayWindow::WatchScreen(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, [this] { FollowScreens(); });
}

void DisplayWindow::ShowInHost() {
  show();
  // The host decides when the run ends; when its window goes, so does the run. When it
  // resizes its window, the band is laid out again for the new size.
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
  Unload();
  EndProcess(0);
}

QRect DisplayWindow::DesktopArea() {
  QRect area;
  for (QScreen* screen : QGuiApplication::screens()) area |= screen->geometry();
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
  std::vector<QRect> monitors;
  int primary = -1;
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen == QGuiApplication::primaryScreen()) primary = int(monitors.size());
    monitors.push_back(screen->geometry());
  }
  const BandLayout layout = LayOutBands(WindowOnScreen(), monitors, primary);
  drawingArea_->setGeometry(layout.drawing);
  while (mirrors_.size() > layout.mirrors.size()) {
    delete mirrors_.back();
    mirrors_.pop_back();
  }
  while (mirrors_.size() < layout.mirrors.size()) mirrors_.push_back(new MirrorBand(this));
  for (size_t i = 0; i < mirrors_.size(); ++i) {
    mirrors_[i]->setGeometry(layout.mirrors[i]);
    mirrors_[i]->show();
  }
  if (device_) device_->CaptureFrames(!mirrors_.empty());  // the picture the mirrors show
}

void DisplayWindow::FollowScreens() {
  // Monitors added, removed, resized or turned: the window and its bands are laid out again.
  if (unloaded_) return;
  if (!host_) setGeometry(DesktopArea());
  PlaceDrawingArea();
  if (device_ && device_->FollowAreaSize(drawingArea_->size())) {
    const QSize area = drawingArea_->size() * devicePixelRatioF();
    frame_.ResizeView(area.width(), area.height());
  }
}

void DisplayWindow::StartMusic() {
  const core::Settings& s = state_.settings;
  if (s.MusicKind == core::music_kind::Cd) {
    music_.OpenCd();
    cdMonitorTimer.start();
  } else if (s.MusicKind == core::music_kind::File) {
    MusicFileKind kind = MusicFileKindOf(s.MusicFile);
    if (kind == MusicFileKind::Wav) music_.PlayWav();
    if (kind == MusicFileKind::Mp3) {
      music_.PlayMp3();
      mp3RepeatTimer.start();
    }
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

bool DisplayWindow::InitDevice() {
  d3dx_ = platform::gl::CreateD3DX();
  for (platform::gl::DeviceKind kind : DeviceKindsToTry()) {
    std::string why;
    device_ = platform::gl::GlDevice::Create(drawingArea_, kind, &why);
    if (device_) break;
    platform::DebugSkip("device", std::string(kind == platform::gl::DeviceKind::Hardware ? "hardware" : "reference") +
                                      " device not available: " + why);
  }
  if (!device_) return false;
  device_->onExposed = [this] {
    RenderFrame();
    FollowSight();
  };
  device_->onInput = [this](QEvent* e) { HandleAreaInput(e); };
  fields_.Device = device_.get();
  fields_.D3DX = d3dx_.get();
  return true;
}

void DisplayWindow::ReleaseDevice() {
  fields_.Device = nullptr;
  device_.reset();
  fields_.D3DX = nullptr;
  d3dx_.reset();
}

void DisplayWindow::CreateLabelFont() {
  if (!d3dx_ || !device_) return;
  d3d::FontHandle handle{"Arial", 8, true};
  if (d3d::FAILED(d3dx_->CreateFont(device_.get(), handle, &fields_.LabelFont)))
    platform::DebugSkip("label font", "cannot be created");
}

void DisplayWindow::FollowSight() {
  if (unloaded_ || !sight_) return;
  const bool seen = sight_->Seen();
  if (seen && !frameTimer.isActive()) {
    frameTimer.start();
    RenderFrame();  // at once; the clock catches the motion up as after any gap
  } else if (!seen && frameTimer.isActive()) {
    frameTimer.stop();
  }
}

void DisplayWindow::RenderFrame() {
  if (unloaded_ || !device_) return;
  // The host's window (and ours inside it) may have gone since the last look.
  if (host_ && !platform::WindowExists(host_)) {
    EndWithHostWindow();
    return;
  }
  if (grabWanted_ && !grabHeld_) grabHeld_ = platform::GrabInput(windowHandle());  // retried until held
  frame_.RenderFrame();
  if (!mirrors_.empty()) {
    const QImage picture = device_->GrabFrame();
    for (MirrorBand* mirror : mirrors_) mirror->Show(picture);
  }
}

void DisplayWindow::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  frameTimer.stop();
  sightCheck_.stop();
  scene::DeleteTextureFiles(state_.ProgramFolder());
  ReleaseDevice();
}

void DisplayWindow::EndProcess(int code) {
  std::fflush(nullptr);
  _exit(code);  // no further event handler runs, and nothing draws on a released device
}

SessionExitServices DisplayWindow::ExitServices() {
  SessionExitServices s;
  s.showCursor = [](bool show) { return platform::ShowCursor(show); };
  // A run with the password on is locked by the lock's own process, which asks for the
  // password; this window never lets such a run end by itself.
  s.verifyPassword = [] { return false; };
  s.cdMonitorEnabled = [this] { return cdMonitorTimer.isActive(); };
  s.disableCdMonitor = [this] { cdMonitorTimer.stop(); };
  s.closeCd = [this] { music_.CloseCd(); };
  s.stopWav = [this] { music_.StopWav(); };
  s.closeMp3 = [this] { music_.CloseMp3(); };
  s.setSaverRunning = [](bool running) { platform::SetSaverRunning(running); };
  s.unloadForm = [this] { Unload(); };
  s.endProcess = [this] { EndProcess(0); };
  return s;
}

void DisplayWindow::EndSession() {
  if (inEndSession_) return;  // the password prompt is open: nothing else starts the end
  inEndSession_ = true;
  display::EndSession(state_, ExitServices());
  inEndSession_ = false;
}

void DisplayWindow::KeyDown(int keyCode) {
  switch (KeyDownAction(keyCode, state_.settings.MusicKind)) {
    case KeyAction::PreviousCdTrack: music_.PreviousCdTrack(); break;
    case KeyAction::NextCdTrack: music_.NextCdTrack(); break;
    case KeyAction::EndSession: EndSession(); break;
  }
}

void DisplayWindow::WindowMouseDown() {
  EndSession();
}

void DisplayWindow::AreaMouseDown() {
  EndSession();
}

void DisplayWindow::WindowMouseMove(float x, float y) {
  if (MouseMoveEndsSession(formMove_, x, y, state_.IsTestMode())) EndSession();
}

void DisplayWindow::AreaMouseMove(float x, float y) {
  if (MouseMoveEndsSession(areaMove_, x, y, state_.IsTestMode())) EndSession();
}

void DisplayWindow::HandleAreaInput(QEvent* e) {
  if (host_) return;  // in another program's window, input is that program's business
  switch (e->type()) {
    case QEvent::KeyPress: KeyDown(KeyCodeOf(static_cast<QKeyEvent*>(e))); break;
    case QEvent::MouseButtonPress: AreaMouseDown(); break;
    case QEvent::MouseMove: {
      QPointF p = static_cast<QMouseEvent*>(e)->position();
      AreaMouseMove(float(p.x()), float(p.y()));
      break;
    }
    default: break;
  }
}

void DisplayWindow::keyPressEvent(QKeyEvent* e) {
  if (!host_) KeyDown(KeyCodeOf(e));
}

void DisplayWindow::mousePressEvent(QMouseEvent*) {
  if (!host_) WindowMouseDown();
}

void DisplayWindow::mouseMoveEvent(QMouseEvent* e) {
  if (!host_) WindowMouseMove(float(e->position().x()), float(e->position().y()));
}

void DisplayWindow::closeEvent(QCloseEvent* e) {
  // A close from outside ends the run like a key: a locked run still asks for the password.
  e->ignore();
  if (!host_) EndSession();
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
