/*
 * Runs the full-screen display as a frameless, always-on-top Qt window. A black band across the
 * middle of the screen is the drawing area. Form_Load does the start-up in a fixed order:
 * termination handler, native window, geometry, texture files, device, scene, label font, camera,
 * music, focus and grabs, and lastly the render timer. Input from the window, from the area's
 * event filter and from the device's onInput callback is routed to the handlers, and each ending
 * path goes to EndSession. EndSession hands startup::EndSession a set of callbacks over this
 * window's cursor, password, music, saver flag, unload and exit. Form_Unload runs at most once,
 * and EndProcess leaves the process through _exit.
 */
#include "scene/vantorel_s.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/cursor.h"
#include "platform/window/debug_log.h"
#include "platform/window/input_grab.h"
#include "platform/window/password_check.h"
#include "platform/window/saver_flag.h"
#include "platform/window/termination.h"
#include "platform/window/ticks.h"
#include "platform/window/x11_windows.h"
#include "scene/scene_build.h"
#include "scene/texture_files.h"

namespace scene {
namespace {
constexpr int kRenderIntervalMs = 10;
constexpr int kCdMonitorIntervalMs = 200;
constexpr int kMp3CheckIntervalMs = 1000;

// The window system's key codes for the keys the display tells apart.
int KeyCodeOf(const QKeyEvent* e) {
  // The arrow keys map to the startup key constants. Any other key is its Qt code masked to the
  // low 16 bits, so 0x41 stays 0x41, and a key code of 0 becomes -1.
  switch (e->key()) {
    case Qt::Key_Left: return startup::kVkLeft;
    case Qt::Key_Right: return startup::kVkRight;
    default: return e->key() == 0 ? -1 : int(e->key() & 0xFFFF);
  }
}

std::vector<platform::gl::DeviceKind> DeviceKindsToTry() {
  // TESSARIN_DEVICE set to "hardware" or "reference" tries only that device kind; unset or any
  // other value tries hardware first, then reference.
  const char* choice = std::getenv("TESSARIN_DEVICE");
  using K = platform::gl::DeviceKind;
  if (choice && std::strcmp(choice, "hardware") == 0) return {K::Hardware};
  if (choice && std::strcmp(choice, "reference") == 0) return {K::Reference};
  return {K::Hardware, K::Reference};
}
}  // namespace

// Mouse tracking is on for both the window and the drawing area, so moves arrive with no button
// held and can end the session.
Vantorel_S::Vantorel_S(startup::Vantorel_B& module, music::Sound_03& music, RandomSequence& random)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint),
      module_(module), music_(music), random_(random),
      frame_(fields_, module.settings, [] { return platform::GetTickCount(); }) {
  setWindowTitle(kCaption);
  setMouseTracking(true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  picDisplayArea_ = new QWidget(this);
  picDisplayArea_->setObjectName("picDisplayArea");
  picDisplayArea_->setMouseTracking(true);
  picDisplayArea_->setFocusPolicy(Qt::StrongFocus);
  picDisplayArea_->setAutoFillBackground(true);
  // The filter routes the area's key, button and move events to HandleAreaInput, and its paint
  // events to RenderFrame.
  picDisplayArea_->installEventFilter(this);
  tmrRender.setTimerType(Qt::PreciseTimer);
  tmrRender.setInterval(kRenderIntervalMs);
  connect(&tmrRender, &QTimer::timeout, this, [this] { RenderFrame(); });
  Timer2.setInterval(kCdMonitorIntervalMs);
  // Each tick polls the CD. Once the monitor has switched itself off, the timer stops, and
  // ExitServices then reports the monitor as disabled.
  connect(&Timer2, &QTimer::timeout, this, [this] {
    music_.MonitorCd();
    if (!music_.CdMonitorActive) Timer2.stop();  // the monitor switched itself off
  });
  Timer1.setInterval(kMp3CheckIntervalMs);
  connect(&Timer1, &QTimer::timeout, this, [this] { music_.RepeatMp3(); });
  // This default asks the platform for the password. It is a public member, so it can be replaced
  // before a session ends.
  VerifyScreenSavePwd = [](QWidget* over) { return platform::VerifyScreenSavePwd(over); };
}

Vantorel_S::~Vantorel_S() {
  platform::SetSaverRunningListener(nullptr);
}

void Vantorel_S::Form_Load() {
  // From the first step on, a run ended from outside goes through the same unload and leaves
  // the desktop as it was (a signal during the load is handled once the load has finished).
  platform::OnTerminationRequest([this](int) {
    // The loop shows the cursor until the display count returns to zero or above, so the cursor is
    // visible however often it was hidden.
    while (platform::ShowCursor(true) < 0) {
    }
    int32_t scratch = 0;
    platform::SystemParametersInfoA(platform::SPI_SETSCREENSAVERRUNNING, 0, &scratch, 0);
    Form_Unload();
    EndProcess(0);
  });
  // Calling winId forces the native window to exist now, before the device and the input grabs
  // need its handle.
  winId();  // the native window exists from here on, for the device and the grabs
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen) setGeometry(QRect(QPoint(0, 0), screen->size()));
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  picDisplayArea_->setPalette(black);
  PlaceDrawingArea();
  // The files are written before the device and the scene exist, and DeleteTextureFilesAtExit also
  // registers a cleanup for an exit that a library forces.
  WriteTextureFiles(module_.ProgramFolder());
  DeleteTextureFilesAtExit(module_.ProgramFolder());
  // The failure path unloads first, so the texture files just written are deleted, then restores
  // the cursor and the saver flag and exits with code 1.
  if (!InitDevice()) {
    // No device of either kind: leave the desktop as it was and say why.
    std::fprintf(stderr, "tessarin: no rendering device could be created on this display\n");
    Form_Unload();
    while (platform::ShowCursor(true) < 0) {
    }
    int32_t scratch = 0;
    platform::SystemParametersInfoA(platform::SPI_SETSCREENSAVERRUNNING, 0, &scratch, 0);
    EndProcess(1);
    return;
  }
  BuildScene(fields_, random_, module_.ProgramFolder());
  CreateLabelFont();
  // The camera takes device pixels: a 1920x540 logical area at ratio 2 gives a projection of
  // 3840x1080.
  QSize area = picDisplayArea_->size() * devicePixelRatioF();
  frame_.SetupCamera(area.width(), area.height());
  frame_.ArmViewpoint();
  picDisplayArea_->setFocus();
  StartMusic();
  showNormal();
  raise();
  platform::TakeKeyboardFocus(platform::HWND(winId()));
  activateWindow();
  HoldGrabWhileSaverRuns();
  tmrRender.start();
}

void Vantorel_S::PlaceDrawingArea() {
  // In device pixels: as wide as the screen, half as high, centred vertically.
  const qreal ratio = devicePixelRatioF();
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, the window's own size is used. In device pixels, a 2880x1620 screen
  // at ratio 1.5 gives height 810 and top 405, which is placed at logical top 270 with a logical
  // size of 1920x540.
  QSize device = screen ? screen->size() * ratio : size() * ratio;
  int wp = device.width(), hp = device.height();
  int height = hp / 2;
  int top = (hp - height) / 2;
  picDisplayArea_->setGeometry(QRect(QPoint(0, int(top / ratio)), QSize(int(wp / ratio), int(height / ratio))));
}

void Vantorel_S::StartMusic() {
  const startup::Settings& s = module_.settings;
  // MusicKind 1 opens the CD and starts its monitor timer. MusicKind 2 plays the file by its kind,
  // and only an mp3 gets the one-second repeat check. Any other MusicKind, or any other file kind,
  // plays nothing.
  if (s.MusicKind == 1) {
    music_.OpenCd();
    Timer2.start();
  } else if (s.MusicKind == 2) {
    startup::MusicFileKind kind = startup::MusicFileKindOf(s.MusicFile);
    if (kind == startup::MusicFileKind::Wav) music_.PlayWav();
    if (kind == startup::MusicFileKind::Mp3) {
      music_.PlayMp3();
      Timer1.start();
    }
  }
}

void Vantorel_S::HoldGrabWhileSaverRuns() {
  // grabWanted_ follows the saver-running state. A held grab is released when the saver stops, and
  // a grab is tried when it starts; a grab that fails is retried on each rendered frame.
  platform::SetSaverRunningListener([this](bool running) {
    grabWanted_ = running;
    if (!running && grabHeld_) {
      platform::ReleaseInput(windowHandle());
      grabHeld_ = false;
    }
    if (running && !grabHeld_) grabHeld_ = platform::GrabInput(windowHandle());
  });
}

bool Vantorel_S::InitDevice() {
  d3dx_ = platform::gl::CreateD3DX();
  // The device kinds are tried in order, and the first device created without error is kept. Each
  // failure resets device_ and logs that kind's reason, while d3dx_ is created once for all
  // attempts.
  for (platform::gl::DeviceKind kind : DeviceKindsToTry()) {
    std::string why;
    d3d::HRESULT hr = platform::gl::GlDevice::Create(picDisplayArea_, kind, &device_, &why);
    if (!d3d::FAILED(hr) && device_) break;
    device_.reset();
    platform::DebugSkip("device", std::string(kind == platform::gl::DeviceKind::Hardware ? "hardware" : "reference") +
                                      " device not available: " + why);
  }
  if (!device_) return false;
  // Exposure redraws at once, and the device's own input events take the same path as the area's
  // filtered events.
  device_->onExposed = [this] { RenderFrame(); };
  device_->onInput = [this](QEvent* e) { HandleAreaInput(e); };
  fields_.Device = device_.get();
  fields_.D3DX = d3dx_.get();
  return true;
}

void Vantorel_S::ReleaseDevice() {
  // The raw pointers in fields_ are cleared before the objects they point to are destroyed, so the
  // fields never keep a pointer to a freed device.
  fields_.Device = nullptr;
  device_.reset();
  fields_.D3DX = nullptr;
  d3dx_.reset();
}

void Vantorel_S::CreateLabelFont() {
  if (!d3dx_ || !device_) return;
  d3d::FontHandle handle{"Arial", 8, true};
  // A font that cannot be created is only logged, and LabelFont stays as it was.
  if (d3d::FAILED(d3dx_->CreateFont(device_.get(), handle, &fields_.LabelFont)))
    platform::DebugSkip("label font", "cannot be created");
}

void Vantorel_S::RenderFrame() {
  // After unload, or without a device, neither timer ticks nor paint events draw anything.
  if (unloaded_ || !device_) return;
  if (grabWanted_ && !grabHeld_) grabHeld_ = platform::GrabInput(windowHandle());  // retried until held
  frame_.RenderFrame();
}

void Vantorel_S::Form_Unload() {
  // The guard makes a second call a no-op, whichever path calls first: the termination handler,
  // the device failure or the exit services.
  if (unloaded_) return;
  unloaded_ = true;
  tmrRender.stop();
  DeleteTextureFiles(module_.ProgramFolder());
  ReleaseDevice();
}

void Vantorel_S::EndProcess(int code) {
  // _exit neither flushes stdio nor runs atexit handlers, so pending output is flushed here, and
  // the texture files must already be gone through Form_Unload.
  std::fflush(nullptr);
  _exit(code);  // no further event handler runs, and nothing draws on a released device
}

startup::SessionExitServices Vantorel_S::ExitServices() {
  startup::SessionExitServices s;
  s.showCursor = [](bool show) { return platform::ShowCursor(show); };
  s.verifyPassword = [this] { return VerifyScreenSavePwd(this); };
  s.cdMonitorEnabled = [this] { return Timer2.isActive(); };
  s.disableCdMonitor = [this] { Timer2.stop(); };
  s.closeCd = [this] { music_.CloseCd(); };
  s.stopWav = [this] { music_.StopWav(); };
  s.closeMp3 = [this] { music_.CloseMp3(); };
  s.setSaverRunning = [](bool running) {
    int32_t scratch = 0;
    // Running passes -1 and stopping passes 0 as the flag's value.
    platform::SystemParametersInfoA(platform::SPI_SETSCREENSAVERRUNNING, running ? -1 : 0, &scratch, 0);
  };
  s.unloadForm = [this] { Form_Unload(); };
  s.endProcess = [this] { EndProcess(0); };
  return s;
}

void Vantorel_S::EndSession() {
  // The flag is cleared only after startup::EndSession returns, so input that arrives while the
  // prompt is open cannot start a second end.
  if (inEndSession_) return;  // the password prompt is open: nothing else starts the end
  inEndSession_ = true;
  startup::EndSession(module_, ExitServices());
  inEndSession_ = false;
}

void Vantorel_S::Form_KeyDown(int keyCode) {
  // The action depends on both the key and MusicKind; actions not listed here do nothing.
  switch (startup::KeyDownAction(keyCode, module_.settings.MusicKind)) {
    case startup::KeyAction::PreviousCdTrack: music_.PreviousCdTrack(); break;
    case startup::KeyAction::NextCdTrack: music_.NextCdTrack(); break;
    case startup::KeyAction::EndSession: EndSession(); break;
  }
}

void Vantorel_S::Form_MouseDown() {
  EndSession();
}

void Vantorel_S::picDisplayArea_MouseDown() {
  EndSession();
}

void Vantorel_S::Form_MouseMove(float x, float y) {
  // The window and the area each keep their own first-move record, so a move on one surface does
  // not use the other's starting point.
  if (startup::MouseMoveEndsSession(formMove_, x, y, module_.IsTestMode())) EndSession();
}

void Vantorel_S::picDisplayArea_MouseMove(float x, float y) {
  if (startup::MouseMoveEndsSession(areaMove_, x, y, module_.IsTestMode())) EndSession();
}

void Vantorel_S::HandleAreaInput(QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: Form_KeyDown(KeyCodeOf(static_cast<QKeyEvent*>(e))); break;
    case QEvent::MouseButtonPress: picDisplayArea_MouseDown(); break;
    case QEvent::MouseMove: {
      QPointF p = static_cast<QMouseEvent*>(e)->position();
      picDisplayArea_MouseMove(float(p.x()), float(p.y()));
      break;
    }
    default: break;
  }
}

void Vantorel_S::keyPressEvent(QKeyEvent* e) {
  Form_KeyDown(KeyCodeOf(e));
}

void Vantorel_S::mousePressEvent(QMouseEvent*) {
  Form_MouseDown();
}

void Vantorel_S::mouseMoveEvent(QMouseEvent* e) {
  Form_MouseMove(float(e->position().x()), float(e->position().y()));
}

void Vantorel_S::closeEvent(QCloseEvent* e) {
  // A close from outside ends the run like a key: a locked run still asks for the password.
  e->ignore();
  EndSession();
}

bool Vantorel_S::eventFilter(QObject* watched, QEvent* e) {
  if (watched == picDisplayArea_) {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
        HandleAreaInput(e);
        // Input on the area is consumed here, so it is not handled a second time.
        return true;
      case QEvent::Paint:
        RenderFrame();
        // A paint event draws a frame but still returns false, so the widget's own painting of the
        // area also runs.
        return false;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, e);
}
}  // namespace scene
