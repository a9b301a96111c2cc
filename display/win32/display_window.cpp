#include "display/win32/display_window.h"

#include "core/captions.h"
#include "display/band_layout.h"
#include "display/device_choice.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/win32/d3d8_device.h"
#include "platform/win32/d3dx8_library.h"
#include "platform/win32/desktop.h"

namespace display {
namespace {
using platform::win32::Window;

Window::Options FormOptions(const platform::win32::Bounds& screen) {
  Window::Options o;
  o.kind = Window::Kind::Popup;
  o.caption = core::kDisplayCaption;
  o.bounds = screen;  // every monitor
  o.background = {0, 0, 0};
  return o;
}

// A band the scene is shown in: a window of its own owned by the display window and laid over
// it, not a child window: Wine shows no Direct3D picture drawn into a child window, and on
// Windows the two look and behave alike (an owned window stays above its owner; it has its
// own input).
Window::Options BandOptions(const Window& form, const platform::win32::Bounds& bounds) {
  Window::Options o;
  o.kind = Window::Kind::Popup;
  o.parent = form.Handle();  // the owner
  o.bounds = bounds;
  o.background = {0, 0, 0};
  return o;
}

Area AreaOf(const platform::win32::Bounds& b) {
  return {b.x, b.y, b.width, b.height};
}

// A band of the layout (in the display window's coordinates) on the screen.
platform::win32::Bounds OnScreen(const Area& band, const platform::win32::Bounds& screen) {
  return {screen.x + band.x, screen.y + band.y, band.width, band.height};
}

// Where the bands go: the drawing area across the middle of the primary monitor, as wide as
// it and half as high; on every other monitor its picture, scaled, across the middle.
BandLayout LayoutFor(const platform::win32::Bounds& screen) {
  const platform::win32::DesktopMonitors desktop = platform::win32::Monitors();
  std::vector<Area> monitors;
  for (const platform::win32::Bounds& m : desktop.monitors) monitors.push_back(AreaOf(m));
  return LayOutBands(AreaOf(screen), monitors, desktop.primary);
}

constexpr int TimerId(DisplayTimer timer) {
  return timer == DisplayTimer::Frame ? 1 : timer == DisplayTimer::CdMonitor ? 2 : 3;
}

constexpr int IntervalOf(DisplayTimer timer) {
  return timer == DisplayTimer::Frame       ? DisplaySession::kFrameIntervalMs
         : timer == DisplayTimer::CdMonitor ? DisplaySession::kCdMonitorIntervalMs
                                            : DisplaySession::kMp3RepeatIntervalMs;
}
}  // namespace

DisplayWindow::DisplayWindow(core::ProcessState& state, music::MusicPlayer& music, scene::RandomSequence& random)
    : state_(state),
      screen_(platform::win32::VirtualScreenBounds()),
      layout_(LayoutFor(screen_)),
      form_(FormOptions(screen_)),
      area_(BandOptions(form_, OnScreen(layout_.drawing, screen_))),
      session_(state, music, random, *this) {
  ConnectInput();
  FollowMonitors();
}

DisplayWindow::~DisplayWindow() {
  platform::win32::UseFineTimers(false);
}

void DisplayWindow::ConnectInput() {
  // Keys reach the run whichever of the two windows has the focus; each window keeps its own
  // first mouse point.
  form_.onKeyDown = [this](int key) { session_.KeyDown(key); };
  area_.onKeyDown = [this](int key) { session_.KeyDown(key); };
  form_.onMouseDown = [this](int, int) { session_.WindowMouseDown(); };
  area_.onMouseDown = [this](int, int) { session_.AreaMouseDown(); };
  form_.onMouseMove = [this](int x, int y) { session_.WindowMouseMove(float(x), float(y)); };
  area_.onMouseMove = [this](int x, int y) { session_.AreaMouseMove(float(x), float(y)); };
  area_.onExpose = [this] { session_.RenderFrame(); };  // every paint of the area is a frame
  // A close from outside ends the run like a key: a run with the password still asks for it.
  form_.onClose = [this] { session_.EndSession(); };
  // A monitor added, removed or changed while the run lasts gets its band too.
  form_.onDisplayChange = [this] { FollowMonitors(); };
  form_.onTimer = [this](int id) {
    if (id == TimerId(DisplayTimer::Frame)) session_.RenderFrame();
    if (id == TimerId(DisplayTimer::CdMonitor)) session_.CdMonitorTick();
    if (id == TimerId(DisplayTimer::Mp3Repeat)) session_.Mp3RepeatTick();
  };
}

void DisplayWindow::FollowMonitors() {
  screen_ = platform::win32::VirtualScreenBounds();
  const platform::win32::Bounds& screen = screen_;
  layout_ = LayoutFor(screen);
  form_.SetBounds(screen);
  area_.SetBounds(OnScreen(layout_.drawing, screen));
  mirrors_.resize(layout_.mirrors.size());
  std::vector<uintptr_t> handles;
  for (size_t i = 0; i < mirrors_.size(); ++i) {
    if (!mirrors_[i]) {
      mirrors_[i] = std::make_unique<Window>(BandOptions(form_, OnScreen(layout_.mirrors[i], screen)));
      Window& mirror = *mirrors_[i];
      // Input over another monitor's band counts as input over the display window.
      mirror.onKeyDown = [this](int key) { session_.KeyDown(key); };
      mirror.onMouseDown = [this](int, int) { session_.WindowMouseDown(); };
      mirror.onMouseMove = [this, i](int x, int y) {
        if (i < layout_.mirrors.size())
          session_.WindowMouseMove(float(x + layout_.mirrors[i].x), float(y + layout_.mirrors[i].y));
      };
    }
    mirrors_[i]->SetBounds(OnScreen(layout_.mirrors[i], screen));
    handles.push_back(mirrors_[i]->Handle());
  }
  if (device_) platform::win32::ShowFramesAlsoIn(*device_, handles);
  if (shown_) ShowMirrors();
}

void DisplayWindow::ShowMirrors() {
  shown_ = true;
  for (const auto& mirror : mirrors_) mirror->Show();
}

void DisplayWindow::Load() {
  platform::LowerOwnPriority();
  // The frame timer's 10 ms need the system's timers at their finest while the run lasts.
  platform::win32::UseFineTimers(true);
  // Direct3D is made meanwhile: the load's first step (the texture files) does not wait for it.
  direct3d_ = std::make_unique<platform::win32::Direct3DMaker>();
  // The screen goes black at once, not after the load's second or so (making Direct3D takes
  // most of it under Wine); the drawing band follows when there is something to draw in it.
  form_.Show();
  form_.MakeTopmost();
  platform::win32::PutPaintOnScreen();
  if (!session_.Load(true)) {
    // No device of either kind: the desktop is left as it was, and nothing says why but the
    // debug line.
    platform::DebugSkip("display", "no rendering device could be created");
    form_.Hide();
    session_.Unload();
    while (ShowCursor(true) < 0) {
    }
    SetSaverRunning(false);
    EndProcess(1);
  }
  area_.Show();
  ShowMirrors();
  area_.Focus();
}

bool DisplayWindow::CreateDevice(scene::DisplayFields& fields) {
  d3dx_ = platform::win32::CreateD3DX();
  for (RenderDevice kind : DevicesToTry()) {
    std::string why;
    const auto type = kind == RenderDevice::Hardware ? platform::win32::DeviceType::Hardware
                                                     : platform::win32::DeviceType::Reference;
    device_ = platform::win32::CreateDirect3DDevice(area_.Handle(), type, *direct3d_, &why);
    if (device_) break;
    platform::DebugSkip("device", std::string(NameOf(kind)) + " device not available: " + why);
  }
  if (!device_) return false;
  std::vector<uintptr_t> mirrors;
  for (const auto& mirror : mirrors_) mirrors.push_back(mirror->Handle());
  platform::win32::ShowFramesAlsoIn(*device_, mirrors);
  fields.Device = device_.get();
  fields.D3DX = d3dx_.get();
  return true;
}

void DisplayWindow::ReleaseDevice(scene::DisplayFields& fields) {
  fields.Device = nullptr;
  fields.D3DX = nullptr;
  device_.reset();
  d3dx_.reset();
  direct3d_.reset();
}

std::pair<int, int> DisplayWindow::AreaPixels() {
  const platform::win32::Bounds size = area_.ClientSize();
  return {size.width, size.height};
}

void DisplayWindow::RunTimer(DisplayTimer timer, bool run) {
  if (run) {
    form_.StartTimer(TimerId(timer), IntervalOf(timer));
    running_.insert(timer);
  } else {
    form_.StopTimer(TimerId(timer));
    running_.erase(timer);
  }
}

bool DisplayWindow::TimerRunning(DisplayTimer timer) {
  return running_.count(timer) != 0;
}

int DisplayWindow::ShowCursor(bool show) {
  return platform::win32::ShowCursor(show);
}

void DisplayWindow::SetSaverRunning(bool running) {
  platform::win32::SetSaverRunning(running);
}

bool DisplayWindow::VerifyPassword() {
  if (std::optional<bool> right = platform::win32::VerifySaverPassword(form_.Handle())) return *right;
  // The system has no saver password of its own to ask (NT-family systems lock the desktop
  // with their logon screen when the saver ends): the run ends as without one.
  platform::DebugSkip("password", "VerifyScreenSavePwd is not present on this system");
  return true;
}

void DisplayWindow::EndProcess(int code) {
  platform::win32::UseFineTimers(false);
  platform::win32::EndProcessNow(code);
}
}  // namespace display
