// The full-screen display's Win32 window (Windows): a black pop-up window over the whole
// virtual screen (every monitor), captioned "Vantorel_Main", with the drawing area across the
// middle of the primary monitor and the same picture, scaled, across the middle of each other
// monitor; the three timers and the input passed on. What the run does is DisplaySession's.
#pragma once
#include <memory>
#include <set>
#include <vector>

#include "core/process_state.h"
#include "display/band_layout.h"
#include "display/display_session.h"
#include "music/music_player.h"
#include "platform/win32/d3d8_device.h"
#include "platform/win32/ui.h"
#include "scene/catalogue.h"

namespace display {

class DisplayWindow : public DisplayHost {
 public:
  DisplayWindow(core::ProcessState& state, music::MusicPlayer& music, scene::RandomSequence& random);
  ~DisplayWindow() override;

  // The start's steps; a run with no device of either kind ends the process here.
  void Load();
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
  [[noreturn]] void EndProcess(int code) override;

 private:
  void ConnectInput();
  // Places the window, the drawing area and the other monitors' bands for the monitors there
  // are now (at the start, and whenever they change).
  void FollowMonitors();
  void ShowMirrors();

  core::ProcessState& state_;
  // Where the windows go, worked out before they are made: a device window made small and
  // resized later shows the picture stretched under Wine.
  platform::win32::Bounds screen_;
  BandLayout layout_;
  platform::win32::Window form_;
  platform::win32::Window area_;
  std::vector<std::unique_ptr<platform::win32::Window>> mirrors_;  // the other monitors' bands
  bool shown_ = false;
  std::unique_ptr<platform::win32::Direct3DMaker> direct3d_;  // made while the texture files are written
  std::unique_ptr<d3d::Direct3DDevice8> device_;
  std::unique_ptr<d3d::D3DX8> d3dx_;
  DisplaySession session_;
  std::set<DisplayTimer> running_;
};
}  // namespace display
