// The full-screen display: a black window over the whole screen with the scene drawn
// in a band across its middle, its three timers, and the input that ends the run.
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
#include "display/session_input.h"
#include "music/music_player.h"
#include "platform/render/gl_device.h"
#include "platform/x11/sight.h"
#include "scene/catalogue.h"
#include "scene/scene_frame.h"

namespace display {
class MirrorBand;

class DisplayWindow : public QWidget {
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

  // The device procedures of the form.
  bool InitDevice();
  void ReleaseDevice();
  void CreateLabelFont();

  // Input handlers.
  void KeyDown(int keyCode);
  void WindowMouseDown();
  void AreaMouseDown();
  void WindowMouseMove(float x, float y);
  void AreaMouseMove(float x, float y);
  void EndSession();

  QWidget* drawingArea() const { return drawingArea_; }
  QTimer frameTimer, mp3RepeatTimer, cdMonitorTimer;
  platform::gl::GlDevice* Device() const { return device_.get(); }
  const scene::DisplayFields& Fields() const { return fields_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void RenderFrame();
  void PlaceDrawingArea();
  void StartMusic();
  void HoldGrabWhileSaverRuns();
  void HandleAreaInput(QEvent* e);
  void EndProcess(int code);
  void ShowInHost();
  void EndWithHostWindow();  // the host's window has gone: so does this run
  static QRect DesktopArea();
  std::optional<QRect> HostArea() const;
  QRect WindowOnScreen() const;
  void FollowScreens();
  void WatchScreen(class QScreen* screen);
  QSize DevicePixelSize() const;
  SessionExitServices ExitServices();

  core::ProcessState& state_;
  music::MusicPlayer& music_;
  scene::RandomSequence& random_;
  QWidget* drawingArea_ = nullptr;
  std::unique_ptr<platform::gl::GlDevice> device_;
  std::unique_ptr<d3d::D3DX8> d3dx_;
  scene::DisplayFields fields_;
  scene::SceneFrame frame_;
  FirstMoveRecord formMove_, areaMove_;
  void FollowSight();

  std::vector<MirrorBand*> mirrors_;  // children of this window
  std::unique_ptr<platform::SightWatch> sight_;
  QTimer sightCheck_;
  uint32_t host_ = 0;
  bool playMusic_ = true;
  QTimer hostWatch_;
  bool grabWanted_ = false;
  bool grabHeld_ = false;
  bool inEndSession_ = false;
  bool unloaded_ = false;
};
}  // namespace display
