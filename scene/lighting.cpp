/*
 * Sets the fixed render state: one white point light at the origin, where the Sun is kept, a grey
 * ambient term, and a camera 120 units out on z looking at the origin. The camera has a 45° field
 * of view and clip planes at 1 and 4000. SetupCamera does lights and camera in one try block, so a
 * failed step skips the rest with a log line. ResizeView only recomputes the projection for a new
 * area, and needs a camera that SetupCamera or a frame has created.
 */
#include "platform/system/debug_log.h"
#include "platform/render/render_math.h"
#include "scene/scene_frame.h"
#include "scene/scene_math.h"

namespace scene {
using namespace d3d;

namespace {
constexpr float kLightRange = 2000;
constexpr float kFarPlane = 4000;
constexpr float kNearPlane = 1;
constexpr float kFieldOfView = float(3.14159265 / 4);
constexpr float kStartDistance = 120;
}  // namespace

void SceneFrame::SetupLights() {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = MakeColorValue(1, 1, 1, 1);
  light.Position = MakeD3DVector(0, 0, 0);
  // With constant attenuation 1 the light is full strength up to 2000 units and adds nothing
  // beyond. Uranus, at 21 × 200 = 4200, gets ambient light only.
  light.Range = kLightRange;
  light.Attenuation0 = 1;
  Must(d_.Device->SetLight(0, light));
  Must(d_.Device->LightEnable(0, true));
  // Starts off; UpdateBody switches lighting per body, off for the Sun and the stars.
  Must(d_.Device->SetRenderState(D3DRS_LIGHTING, 0));
  Must(d_.Device->SetRenderState(D3DRS_AMBIENT, D3DColorRGBA(0.3f, 0.3f, 0.3f, 1.0f)));
}

void SceneFrame::SetupCamera(int32_t areaWidth, int32_t areaHeight) {
  if (d_.Device == nullptr) return;
  try {
    SetupLights();
    D3DVIEWPORT8 viewport;
    Must(d_.Device->GetViewport(&viewport));
    float h = float(areaHeight), w = float(areaWidth);
    D3DVECTOR pos = MakeD3DVector(0, 0, kStartDistance), lookAt = MakeD3DVector(0, 0, 0);
    if (!d_.Camera) d_.Camera = std::make_unique<camera::Camera>();
    D3DVECTOR up = MakeD3DVector(0, 1, 0);
    // Only zero is rejected, before the division. The ratio passed on is height over width: 600 /
    // 800 = 0.75.
    if (areaWidth == 0) throw FrameAbandoned{};  // division by a zero width
    float aspect = h / w;
    d_.Camera->InitCamVec(kFieldOfView, aspect, kNearPlane, kFarPlane, viewport, true, pos, lookAt, up);
    Must(d_.Device->SetTransform(D3DTS_PROJECTION, d_.Camera->ProjectionMatrix()));
    Must(d_.Device->SetTransform(D3DTS_VIEW, d_.Camera->Viewmatrix()));
    Must(d_.Device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE));
    Must(d_.Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW));
    Must(d_.Device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD));
  } catch (const FrameAbandoned&) {
    platform::DebugSkip("camera set-up", "a step failed; the rest of the set-up is skipped");
  }
}

void SceneFrame::ResizeView(int32_t areaWidth, int32_t areaHeight) {
  // Non-positive sizes are ignored, and so is any call before a camera exists.
  if (d_.Device == nullptr || !d_.Camera || areaWidth <= 0 || areaHeight <= 0) return;
  D3DVIEWPORT8 viewport;
  if (d3d::FAILED(d_.Device->GetViewport(&viewport))) return;
  d_.Camera->Reproject(kFieldOfView, float(areaHeight) / float(areaWidth), kNearPlane, kFarPlane, viewport);
  if (d3d::FAILED(d_.Device->SetTransform(D3DTS_PROJECTION, d_.Camera->ProjectionMatrix())))
    platform::DebugSkip("camera set-up", "the new projection cannot be set");
}
}  // namespace scene
