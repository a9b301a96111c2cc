// The full-screen display's Qt window (Linux): a black window over every monitor with the
// scene drawn in a band across the middle, the three timers, the input passed on, and what
// only Linux has (drawing inside another program's window, the grabs of a saver run, other
// monitors' bands, nothing drawn while nobody can see). What the run does is DisplaySession's.
#pragma once
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/captions.h"
#include "core/process_state.h"
#include "display/band_layout.h"
#include "display/display_session.h"
#include "display/session_input.h"
#include "music/music_player.h"
#include <utility>
#include "platform/render/gl_device.h"
#include "platform/x11/host_window_watch.h"
#include "platform/x11/sight.h"
#include "scene/catalogue.h"
#include "scene/scene_frame.h"

namespace display {
class MirrorBand;

class DisplayWindow : public QWidget, public DisplayHost {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = core::kDisplayCaption;

  DisplayWindow(core::ProcessState& state, music::MusicPlayer& music, scene::RandomSequence& random);
  ~DisplayWindow() override;

  // Draws inside another program's window instead of over the whole screen: the lock's
  // cover or a screen-saver host's window. Such a run takes no grabs, leaves the pointer
  // and the saver flag alone, ignores input, and ends when that window goes or on SIGTERM.
  // Call before Load.
  void EmbedIn(uint32_t hostWindow, bool playMusic);

  void Load();
  void Unload();

  QWidget* drawingArea() const { return drawingArea_; }
  QTimer frameTimer, mp3RepeatTimer, cdMonitorTimer;
  platform::gl::GlDevice* Device() const { return device_.get(); }
  DisplaySession& Session() { return session_; }

  // DisplayHost.
  bool CreateDevice(scene::DisplayFields& fields) override;
  void ReleaseDevice(scene::DisplayFields& fields) override;
  std::pair<int, int> AreaPixels() override;
  void RunTimer(DisplayTimer timer, bool run) override;
  bool TimerRunning(DisplayTimer timer) override;
  int ShowCursor(bool show) override;
  void SetSaverRunning(bool running) override;
  bool VerifyPassword() override;
  void EndProcess(int code) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void RenderFrame();
  void PlaceDrawingArea();
  void HoldGrabWhileSaverRuns();
  void HandleAreaInput(QEvent* e);
  QTimer& TimerOf(DisplayTimer timer);
  void ShowInHost();
  void EndWithHostWindow();  // the host's window has gone: so does this run
  static QRect DesktopArea();
  std::optional<QRect> HostArea() const;
  QRect WindowOnScreen() const;
  void FollowScreens();
  void WatchScreen(class QScreen* screen);

  core::ProcessState& state_;
  QWidget* drawingArea_ = nullptr;
  std::unique_ptr<platform::gl::GlDevice> device_;
  std::unique_ptr<d3d::D3DX8> d3dx_;
  DisplaySession session_;
  void FollowSight();

  std::vector<MirrorBand*> mirrors_;  // children of this window
  std::unique_ptr<platform::SightWatch> sight_;
  QTimer sightCheck_;
  uint32_t host_ = 0;
  bool playMusic_ = true;
  QTimer hostWatch_;
  std::unique_ptr<platform::HostWindowWatch> hostEnd_;
  bool grabWanted_ = false;
  bool grabHeld_ = false;
};
}  // namespace display
