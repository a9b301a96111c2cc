// One frame of the display: time step, viewpoint motion, the bodies advanced and
// drawn, the name labels, and the one-time camera and light set-up. Talks to the
// device only through the rendering interface.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "camera/camera.h"
#include "core/settings.h"
#include "platform/render/render_device.h"
#include "scene/catalogue.h"

namespace scene {

// The display form's fields that the frame works with.
struct DisplayFields {
  d3d::Direct3DDevice8* Device = nullptr;
  d3d::D3DX8* D3DX = nullptr;
  std::vector<scene::MeshRecord> Meshes;
  d3d::D3DMATERIAL8 BodyMaterial;
  std::vector<scene::Body> Bodies;  // empty until the scene is built
  std::shared_ptr<d3d::D3DXFont> LabelFont;
  std::unique_ptr<camera::Camera> Camera;
};

struct ViewpointState {
  bool TurnLeft = false, TurnRight = false, MoveAhead = false, MoveBack = false;
  int32_t MoveFrames = 0;
};

class SceneFrame {
 public:
  static constexpr float kDrawDistanceLimit = 5000;
  static constexpr float kNotInView = -999;
  static constexpr float kErrorMarker = 999;
  static constexpr double kLabelDepthFactor = 0.45812;

  SceneFrame(DisplayFields& fields, const core::Settings& settings,
             std::function<uint32_t()> tickCount)
      : d_(fields), settings_(settings), tickCount_(std::move(tickCount)) {}

  // Frame loop.
  void RenderFrame();
  void AdvanceTime(float& t);
  d3d::D3DVECTOR UpdateBody(int16_t index, float t, float& dist);
  void UpdateMoon(int index, int j, float t);

  // Viewpoint motion.
  void ArmViewpoint();
  void MoveViewpoint(float t);

  // Name labels, from the positions UpdateBody returned this frame.
  void DrawNameLabels(const std::array<d3d::D3DVECTOR, scene::kBodyCount>& positions);
  static d3d::RECT LabelRect(float x, float y);

  // Camera, projection, light and fixed render states, once per run.
  void SetupCamera(int32_t areaWidth, int32_t areaHeight);
  // The drawing area has a new size: the projection follows, the viewpoint stays.
  void ResizeView(int32_t areaWidth, int32_t areaHeight);
  void SetupLights();

  const ViewpointState& Viewpoint() const { return viewpoint_; }
  bool TimeRunning() const { return timeRunning_; }

 private:
  // A device call that fails ends the frame's drawing.
  struct FrameAbandoned {};
  void Must(d3d::HRESULT hr);
  void DrawMesh(int m);
  void DrawBody(const scene::Body& body);
  void DrawMoons(int index, float t);
  void DrawRing(const scene::Body& body);
  void DrawBackdrop(float t, std::array<d3d::D3DVECTOR, scene::kBodyCount>& labels, float& dist);

  DisplayFields& d_;
  const core::Settings& settings_;
  std::function<uint32_t()> tickCount_;
  bool timeRunning_ = false;
  int32_t lastTick_ = 0;
  bool lastTickTaken_ = false;
  ViewpointState viewpoint_;
};
}  // namespace scene
