// The full-screen display: a black window over the whole screen with the scene drawn
// in a band across its middle, its three timers, and the input that ends the run.
#pragma once
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "music/sound_03.h"
#include "platform/d3d/gl_device.h"
#include "scene/catalogue.h"
#include "startup/session_input.h"
#include "startup/vantorel_b.h"
#include "view/scene_frame.h"

namespace scene {

class Vantorel_S : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Vantorel_Main";

  Vantorel_S(startup::Vantorel_B& module, music::Sound_03& music, RandomSequence& random);
  ~Vantorel_S() override;

  // Asks for the saver password over this window; true when it was given.
  std::function<bool(QWidget* over)> VerifyScreenSavePwd;

  void Form_Load();
  void Form_Unload();

  // The device procedures of the form.
  bool InitDevice();
  void ReleaseDevice();
  void CreateLabelFont();

  // Input handlers.
  void Form_KeyDown(int keyCode);
  void Form_MouseDown();
  void picDisplayArea_MouseDown();
  void Form_MouseMove(float x, float y);
  void picDisplayArea_MouseMove(float x, float y);
  void EndSession();

  QWidget* picDisplayArea() const { return picDisplayArea_; }
  QTimer tmrRender, Timer1, Timer2;
  platform::gl::GlDevice* Device() const { return device_.get(); }
  const view::DisplayFields& Fields() const { return fields_; }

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
  startup::SessionExitServices ExitServices();

  startup::Vantorel_B& module_;
  music::Sound_03& music_;
  RandomSequence& random_;
  QWidget* picDisplayArea_ = nullptr;
  std::unique_ptr<platform::gl::GlDevice> device_;
  std::unique_ptr<d3d::D3DX8> d3dx_;
  view::DisplayFields fields_;
  view::SceneFrame frame_;
  startup::FirstMoveRecord formMove_, areaMove_;
  bool grabWanted_ = false;
  bool grabHeld_ = false;
  bool inEndSession_ = false;
  bool unloaded_ = false;
};
}  // namespace scene
