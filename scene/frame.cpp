/*
 * Draws one frame per RenderFrame call. Time advances and the viewpoint moves, then the target is
 * cleared. Between BeginScene and EndScene come the star backdrop, drawn around the eye without a
 * depth test, then bodies 0 to 9 with their moons and rings, then the name labels. A failed device
 * call throws FrameAbandoned through Must and skips the rest of the frame. Arithmetic trouble in
 * one body's update is caught inside UpdateBody, which returns a marker position instead. Each
 * update's screen position goes into an array for DrawNameLabels, and dist carries the last
 * distance from one update to the next.
 */
#include <cmath>

#include "platform/system/debug_log.h"
#include "scene/scene_frame.h"
#include "scene/scene_math.h"

namespace scene {
using namespace d3d;
using scene::Body;

namespace {
constexpr D3DCOLOR kOpaqueBlack = 0xFF000000u;
constexpr float kBackdropViewOffsetY = -0.3f;

// A non-finite result stands for the arithmetic error a body's update traps.
struct ArithmeticError {};
// A non-finite value becomes ArithmeticError: 2 / OrbitRadius with a zero radius is infinite and
// throws here.
float Finite(float v) {
  if (!std::isfinite(v)) throw ArithmeticError{};
  return v;
}

// Degrees are turned into radians and computed in double, then narrowed to float.
float Sin(float degrees) {
  return float(std::sin(double(degrees) * kSceneRadiansPerDegree));
}
float Cos(float degrees) {
  return float(std::cos(double(degrees) * kSceneRadiansPerDegree));
}

D3DMATRIX WorldOf(const D3DVECTOR& at, float yaw, float pitch, float roll, const D3DVECTOR& scale) {
  return SetMatrix(at, yaw, pitch, roll, scale.x, scale.y, scale.z);
}

// A body the scene build reached: its picture was loaded first of all its values. A build
// stopped early (texture files that could not be written) leaves the rest unbuilt, and the
// frame draws what was built: an unbuilt backdrop would be a white sheet over the band, and
// an unbuilt body has no orbit to advance.
bool Built(const Body& body) {
  return body.Texture != nullptr;
}
}  // namespace

void SceneFrame::Must(HRESULT hr) {
  if (FAILED(hr)) throw FrameAbandoned{};
}

void SceneFrame::RenderFrame() {
  // Without a device there is nothing to draw or to advance.
  if (d_.Device == nullptr) return;
  Direct3DDevice8& dev = *d_.Device;
  bool sceneBegun = false;
  try {
    // Because t starts at 0, AdvanceTime makes it the seconds since the previous frame: a 16 ms
    // gap gives 0.016. A gap of a second or more is capped at 1, and the frame after it gets 0.
    float t = 0;
    AdvanceTime(t);
    MoveViewpoint(t);
    Must(dev.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kOpaqueBlack, 1.0f, 0));
    Must(dev.BeginScene());
    sceneBegun = true;
    Must(dev.SetMaterial(d_.BodyMaterial));

    // One entry per body, value-initialised. The stars' entry (index 10) is filled by
    // DrawBackdrop.
    std::array<D3DVECTOR, scene::kBodyCount> labels{};
    float dist = 0;
    // Runs first, with depth testing off, so every body drawn later lies over the stars. It also
    // makes the stars' update the first to set dist, starting from 0.
    DrawBackdrop(t, labels, dist);

    Must(dev.SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD));
    Must(dev.SetRenderState(D3DRS_LIGHTING, 1));
    // Only bodies 0 to 9 here; the stars were drawn with the backdrop. An unbuilt body gets
    // kNotInView, so it gets no label either.
    for (int16_t i = 0; i <= 9; ++i) {
      if (size_t(i) < d_.Bodies.size() && !Built(d_.Bodies[i])) {
        labels[i] = D3DVECTOR{0, 0, kNotInView};
        continue;
      }
      labels[i] = UpdateBody(i, t, dist);
      // A body at or past kDrawDistanceLimit keeps its label but is not drawn. An index past the
      // body list got the error marker from UpdateBody and is skipped here.
      if (!(dist < kDrawDistanceLimit) || size_t(i) >= d_.Bodies.size()) continue;
      const Body& body = d_.Bodies[i];
      DrawBody(body);
      DrawMoons(i, t);
      if (body.HasRing > 0 && body.RingTexture) DrawRing(body);
    }
    // Blending is left off, with opaque factors, for the labels and the next frame.
    Must(dev.SetRenderState(D3DRS_ALPHABLENDENABLE, 0));
    Must(dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE));
    Must(dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO));
    DrawNameLabels(labels);
    // Cleared before EndScene, so a failing EndScene is not called a second time in the handler.
    sceneBegun = false;
    Must(dev.EndScene());
    Must(dev.Present());
  } catch (const FrameAbandoned&) {
    // The next tick tries again; a begun scene is never left open.
    platform::DebugSkip("frame", "a device call failed; the rest of this frame is skipped");
    // The result is not checked; the frame is already abandoned.
    if (sceneBegun) dev.EndScene();
  }
}

// Draws the star sphere with the view's translation row zeroed, apart from a small vertical
// offset, so it stays centred on the eye. Depth testing is off and culling is reversed. The stars'
// update runs even when they are unbuilt, filling their label entry and dist. The saved view,
// depth test and CCW culling that the body pass relies on are restored at the end.
void SceneFrame::DrawBackdrop(float t, std::array<D3DVECTOR, scene::kBodyCount>& labels, float& dist) {
  Direct3DDevice8& dev = *d_.Device;
  Must(dev.SetRenderState(D3DRS_LIGHTING, 0));
  Must(dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW));
  D3DMATRIX view;
  Must(dev.GetTransform(D3DTS_VIEW, &view));
  D3DMATRIX centred = view;
  centred._41 = 0;
  centred._42 = kBackdropViewOffsetY;
  centred._43 = 0;
  Must(dev.SetTransform(D3DTS_VIEW, centred));
  Must(dev.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE));
  labels[scene::kStars] = UpdateBody(scene::kStars, t, dist);
  if (size_t(scene::kStars) < d_.Bodies.size() && Built(d_.Bodies[scene::kStars])) {
    const Body& stars = d_.Bodies[scene::kStars];
    Must(dev.SetTexture(0, stars.Texture.get()));
    Must(dev.SetMaterial(d_.BodyMaterial));
    Must(dev.SetTransform(D3DTS_WORLD,
                          WorldOf(stars.Location, stars.RotYaw, stars.RotPitch, stars.RotRoll, stars.Scale)));
    DrawMesh(scene::kBodyMesh);
  }
  Must(dev.SetTransform(D3DTS_VIEW, view));
  Must(dev.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE));
  Must(dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW));
}

// An index outside the mesh list or an unloaded mesh draws nothing, and so does a count of kFailed
// (-999) or 0, since the loop never runs.
void SceneFrame::DrawMesh(int m) {
  if (size_t(m) >= d_.Meshes.size()) return;
  const scene::MeshRecord& record = d_.Meshes[m];
  if (!record.Mesh) return;
  for (int32_t s = 0; s < record.MaterialCount; ++s) Must(record.Mesh->DrawSubset(uint32_t(s)));
}

void SceneFrame::DrawBody(const Body& body) {
  Direct3DDevice8& dev = *d_.Device;
  Must(dev.SetMaterial(d_.BodyMaterial));
  Must(dev.SetTexture(0, body.Texture.get()));
  Must(dev.SetTransform(D3DTS_WORLD, WorldOf(body.Location, body.RotYaw, body.RotPitch, body.RotRoll, body.Scale)));
  DrawMesh(scene::kBodyMesh);
}

void SceneFrame::DrawMoons(int index, float t) {
  const Body& body = d_.Bodies[index];
  // A planet whose moon list was never created (an incomplete build) draws no moons.
  if (!body.Moons) return;
  // The smaller of the two counts, so a short list is never indexed past its end: MoonCount 20
  // with 5 moons built draws at most 5.
  int count = std::min<int>(body.MoonCount, int(body.Moons->size()));
  for (int j = 1; j <= count; ++j) {
    // Moons are built in order, so an untextured moon means none after it were built either.
    if (!(*body.Moons)[j - 1].Texture) break;  // the build stopped at this moon
    // Comes first because it writes the location that the transform below reads.
    UpdateMoon(index, j, t);
    const scene::Moon& moon = (*body.Moons)[j - 1];
    Must(d_.Device->SetTexture(0, moon.Texture.get()));
    Must(d_.Device->SetTransform(D3DTS_WORLD, WorldOf(moon.Location, moon.RotYaw, moon.RotPitch, moon.RotRoll, moon.Scale)));
    DrawMesh(scene::kBodyMesh);
  }
}

// The ring takes the planet's position, yaw and roll with its own pitch and scale. It is
// alpha-blended (SRCALPHA over DESTALPHA), and blending is switched back to opaque afterwards.
void SceneFrame::DrawRing(const Body& body) {
  Direct3DDevice8& dev = *d_.Device;
  Must(dev.SetMaterial(body.RingMaterial));
  Must(dev.SetTexture(0, body.RingTexture.get()));
  Must(dev.SetTransform(D3DTS_WORLD, WorldOf(body.Location, body.RotYaw, body.RingPitch, body.RotRoll, body.RingScale)));
  Must(dev.SetRenderState(D3DRS_ALPHABLENDENABLE, 1));
  Must(dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA));
  Must(dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTALPHA));
  DrawMesh(scene::kRingMesh);
  Must(dev.SetRenderState(D3DRS_ALPHABLENDENABLE, 0));
  Must(dev.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE));
  Must(dev.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO));
}

void SceneFrame::AdvanceTime(float& t) {
  // The first frame measures from now, so it gets the step 0 whatever the counter reads.
  if (!lastTickTaken_) {
    lastTick_ = int32_t(tickCount_());
    lastTickTaken_ = true;
  }
  // Wrapping 32-bit difference: crossing the counter's sign boundary still gives the true step.
  auto elapsed = [this] { return float(int32_t(uint32_t(tickCount_()) - uint32_t(lastTick_))) / 1000.0f; };
  if (timeRunning_) {
    t = t + elapsed();
    lastTick_ = int32_t(tickCount_());
    if (t >= 1) {
      t = 1;
      timeRunning_ = false;
    }
  } else {
    t = t - elapsed();
    lastTick_ = int32_t(tickCount_());
    if (t <= 0) {
      t = 0;
      timeRunning_ = true;
    }
  }
}

D3DVECTOR SceneFrame::UpdateBody(int16_t index, float t, float& dist) {
  try {
    if (size_t(index) >= d_.Bodies.size()) throw ArithmeticError{};  // no catalogue to advance
    Body& body = d_.Bodies[index];
    if (index != scene::kSun && index != scene::kStars) {
      if (FAILED(d_.Device->SetRenderState(D3DRS_LIGHTING, 1))) throw ArithmeticError{};
      body.Location.x = Finite(body.OrbitRadius * 200 * Sin(body.OrbitAngle));
      body.Location.z = Finite(body.OrbitRadius * 200 * Cos(body.OrbitAngle));
      body.OrbitAngle = Finite(body.OrbitAngle - Finite(2 / body.OrbitRadius) * t);
      if (body.OrbitAngle < 0) body.OrbitAngle += 360;
      if (index == scene::kVenus) {
        body.RotYaw = Finite(body.RotYaw + 10 * t);
        if (body.RotYaw > 360) body.RotYaw -= 360;
      } else if (index == scene::kUranus) {
        body.RotPitch = Finite(body.RotPitch - 10 * t);
        if (body.RotPitch < 0) body.RotPitch += 360;
      } else {
        body.RotYaw = Finite(body.RotYaw - 10 * t);
        if (body.RotYaw < 0) body.RotYaw += 360;
      }
    } else {
      if (FAILED(d_.Device->SetRenderState(D3DRS_LIGHTING, 0))) throw ArithmeticError{};
      body.Location = D3DVECTOR{0, 0, 0};
    }
    // Created here if SetupCamera has not made it.
    if (!d_.Camera) d_.Camera = std::make_unique<camera::Camera>();
    // InView starts from the previous dist, and its result becomes the new dist even when the body
    // is out of view.
    float sx = 0, sy = 0, sz = 0, distance = dist;
    bool in = d_.Camera->InView(sx, sy, sz, distance, body.Location);
    Finite(distance);
    dist = distance;
    // In view: screen x and y, and the depth scaled by kLabelDepthFactor. Out of view: kNotInView.
    if (in) return D3DVECTOR{Finite(sx), Finite(sy), float(double(dist) * kLabelDepthFactor)};
    return D3DVECTOR{0, 0, kNotInView};
  } catch (const ArithmeticError&) {
    platform::DebugSkip("frame", "a body's update met an arithmetic error");
    return D3DVECTOR{0, 0, kErrorMarker};
  }
}

// The moon is placed around the planet's position as updated this frame. Uranus's moons circle in
// the y–z plane, the others in the x–z plane. The angle falls by 60 / s degrees per unit of t, so
// 12 for s = 5.
void SceneFrame::UpdateMoon(int index, int j, float t) {
  Body& planet = d_.Bodies[index];
  scene::Moon& moon = (*planet.Moons)[j - 1];
  float s = moon.OrbitRadius;
  if (index == scene::kUranus) {
    moon.Location = {planet.Location.x, planet.Location.y + s * Cos(moon.OrbitAngle),
                     planet.Location.z + s * Sin(moon.OrbitAngle)};
  } else {
    moon.Location = {planet.Location.x + s * Sin(moon.OrbitAngle), planet.Location.y,
                     planet.Location.z + s * Cos(moon.OrbitAngle)};
  }
  moon.OrbitAngle = moon.OrbitAngle - (60 / s) * t;
  if (moon.OrbitAngle < 0) moon.OrbitAngle += 360;
}
}  // namespace scene
