#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/render_math.h"
#include "tests/support/scene_fixture.h"

using namespace d3d;
using testsupport::SceneFixture;

namespace {
std::vector<std::string> Slice(const std::vector<std::string>& v, size_t from, size_t n) {
  return {v.begin() + long(from), v.begin() + long(std::min(v.size(), from + n))};
}
size_t IndexOf(const std::vector<std::string>& v, const std::string& s, size_t from = 0) {
  auto it = std::find(v.begin() + long(from), v.end(), s);
  return size_t(it - v.begin());
}
}  // namespace

TEST(SetupCamera, HandsProjectionViewLightAndStatesToTheDevice) {
  SceneFixture f;
  f.Build();
  D3DMATRIX view, proj;
  D3DVECTOR eye{0, 0, 120}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, 0.7853982f, 0.375f, 1, 4000);
  EXPECT_EQ(f.device.transforms[D3DTS_VIEW], view);
  EXPECT_EQ(f.device.transforms[D3DTS_PROJECTION], proj);
  EXPECT_EQ(f.device.light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(f.device.light.Range, 2000);
  EXPECT_EQ(f.device.light.Attenuation0, 1);
  EXPECT_EQ(f.device.light.Diffuse, (D3DCOLORVALUE{1, 1, 1, 1}));
  EXPECT_EQ(f.device.states[D3DRS_LIGHTING], 0u);
  EXPECT_EQ(f.device.states[D3DRS_AMBIENT], 0xFF4D4D4Du);
  EXPECT_EQ(f.device.states[D3DRS_ZENABLE], D3DZB_TRUE);
  EXPECT_EQ(f.device.states[D3DRS_CULLMODE], D3DCULL_CCW);
  EXPECT_EQ(f.device.states[D3DRS_SHADEMODE], D3DSHADE_GOURAUD);

  struct Area {
    int w, h;
    float aspect;
  } areas[] = {{1024, 384, 0.375f}, {1280, 512, 0.4f}, {640, 240, 0.375f}};
  for (const Area& a : areas) {
    SceneFixture g;
    g.Build();
    g.frame.SetupCamera(a.w, a.h);
    EXPECT_FLOAT_EQ(g.fields.Camera->InViewCosine(), a.aspect);
  }
}

TEST(RenderFrame, DrawsInTheDefinedOrder) {
  SceneFixture f;
  f.Build();
  std::vector<std::string> calls = f.Frame();
  std::vector<std::string> opening = {
      "SetTransform 2", "Clear 3 ff000000 1", "BeginScene", "SetMaterial 1,1,1,1",
      // backdrop: unlit, clockwise culling, no depth test, view centred on the camera
      "SetRenderState 137 0", "SetRenderState 22 2", "GetTransform 2", "SetTransform 2",
      "SetRenderState 7 0", "SetRenderState 137 0", "SetTexture 0 Vantorel11.bmp", "SetMaterial 1,1,1,1",
      "SetTransform 256", "DrawSubset Vantorel1.x 0", "SetTransform 2", "SetRenderState 7 1",
      "SetRenderState 22 3", "SetRenderState 9 2", "SetRenderState 137 1",
      // the Sun: unlit
      "SetRenderState 137 0", "SetMaterial 1,1,1,1", "SetTexture 0 Vantorel00.bmp", "SetTransform 256",
      "DrawSubset Vantorel1.x 0",
      // Mercury: lit
      "SetRenderState 137 1", "SetMaterial 1,1,1,1", "SetTexture 0 Vantorel01.bmp"};
  EXPECT_EQ(Slice(calls, 0, opening.size()), opening);

  // Jupiter's ring follows its moons, blended, and blending is off again after it.
  size_t ring = IndexOf(calls, "SetTexture 0 Vantorel06.bmp");
  ASSERT_LT(ring, calls.size());
  EXPECT_EQ(calls[ring - 1], "SetMaterial 0.9,0.9,0.9,0.5");
  EXPECT_EQ(calls[ring - 2], "DrawSubset Vantorel1.x 0");
  EXPECT_EQ(Slice(calls, ring + 1, 8),
            (std::vector<std::string>{"SetTransform 256", "SetRenderState 27 1", "SetRenderState 19 5",
                                      "SetRenderState 20 7", "DrawSubset Vantorel2.x 0", "SetRenderState 27 0",
                                      "SetRenderState 19 2", "SetRenderState 20 1"}));
  EXPECT_EQ(f.log.Count("DrawSubset Vantorel2.x"), 3u);

  // Neptune and Pluto lie 5000 units or more away: neither they nor their moons are drawn.
  EXPECT_EQ(f.log.Count("SetTexture 0 Vantorel09.bmp"), 0u);
  EXPECT_EQ(f.log.Count("SetTexture 0 Vantorel10.bmp"), 0u);
  // Earth 1 + Mars 2 + Jupiter 20 + Saturn 30 + Uranus 20 moons.
  EXPECT_EQ(f.log.Count("SetTexture 0 Vantorel12.bmp"), 73u);
  EXPECT_EQ(f.log.Count("DrawSubset"), 1u + 1 + 7 + 73 + 3);

  // Labels come last, in catalogue order, starting where the body's centre is seen; bodies in
  // the wide cone but off the picture still get theirs.
  size_t sun = IndexOf(calls, "DrawText ff00ff00 Sun 512,192,712,208 0");
  ASSERT_LT(sun, calls.size());
  EXPECT_EQ(Slice(calls, sun - 3, 3), (std::vector<std::string>{"SetRenderState 27 0", "SetRenderState 19 2",
                                                                 "SetRenderState 20 1"}));
  EXPECT_EQ(calls[calls.size() - 2], "EndScene");
  EXPECT_EQ(calls.back(), "Present");
  EXPECT_EQ(f.log.Count("DrawText") + sun + 2, calls.size());
}

TEST(RenderFrame, LabelsFollowShowNames) {
  for (int16_t names : {0, 1, 2, -1}) {
    SceneFixture f;
    f.settings.ShowNames = names;
    f.Build();
    f.Frame();
    EXPECT_EQ(f.log.Count("DrawText") > 0, names == 1) << names;
  }
  // A tall drawing area: the threshold is 1 or more and nothing is ever in view.
  SceneFixture tall;
  tall.Build();
  tall.frame.SetupCamera(300, 400);
  tall.Frame();
  EXPECT_EQ(tall.log.Count("DrawText"), 0u);
}

TEST(RenderFrame, LabelRectanglesRoundHalvesToEven) {
  EXPECT_EQ(scene::SceneFrame::LabelRect(10.5f, 11.5f), (RECT{10, 12, 210, 28}));
  EXPECT_EQ(scene::SceneFrame::LabelRect(-0.5f, 2.4f), (RECT{0, 2, 200, 18}));
}

TEST(RenderFrame, AFailingCallEndsTheFrameButNotTheScene) {
  SceneFixture f;
  f.Build();
  f.log.failOnce = {"DrawSubset Vantorel1.x"};
  std::vector<std::string> calls = f.Frame();
  EXPECT_EQ(calls.back(), "EndScene");
  EXPECT_EQ(f.log.Count("Present"), 0u);
  f.Frame();
  EXPECT_EQ(f.log.calls.back(), "Present");

  f.log.failOnce = {"BeginScene"};
  f.Frame();
  EXPECT_EQ(f.log.Count("EndScene"), 0u);
}

TEST(RenderFrame, IncompleteCatalogueNeverStopsTheFrame) {
  SceneFixture f;
  f.d3dx.missingFiles = {"Vantorel05.bmp"};
  f.Build();
  EXPECT_EQ(f.fields.Bodies[4].Name, "Mars");
  EXPECT_EQ(f.fields.Bodies[4].MoonCount, 2);
  EXPECT_FALSE(f.fields.Bodies[4].Moons.has_value());
  EXPECT_EQ(f.fields.Bodies[5].Name, "");
  std::vector<std::string> calls = f.Frame();
  EXPECT_EQ(calls.back(), "Present");
  EXPECT_EQ(f.log.Count("SetTexture 0 Vantorel12.bmp"), 0u);
  // What was built is drawn (the Sun to Mars); the bodies the build never reached are
  // neither advanced nor drawn nor named (no empty label at the top-left).
  EXPECT_EQ(f.log.Count("DrawText ff00ff00  0,0,200,16 0"), 0u);
  EXPECT_EQ(f.log.Count("SetTexture 0 none"), 0u);

  SceneFixture first;  // not even the Sun's picture: not even a white backdrop
  first.d3dx.missingFiles = {"Vantorel00.bmp"};
  first.Build();
  EXPECT_EQ(first.Frame().back(), "Present");
  EXPECT_EQ(first.log.Count("DrawSubset"), 0u);

  SceneFixture none;  // no build at all
  none.frame.SetupCamera(1024, 384);
  none.Frame();
  EXPECT_EQ(none.log.calls.back(), "Present");
}

TEST(AdvanceTime, StepsFollowTheTickCounter) {
  SceneFixture f;
  struct Step {
    uint32_t advanceMs;
    float expected;
  } steps[] = {{5000, 0}, {16, 0.016f}, {10, 0.01f}, {2500, 1}, {10, 0}, {20, 0.02f}};
  for (const Step& s : steps) {
    f.tick += s.advanceMs;
    float t = 0;
    f.frame.AdvanceTime(t);
    EXPECT_FLOAT_EQ(t, s.expected) << s.advanceMs;
  }
  // Crossing the counter's sign boundary gives the true small step.
  for (uint32_t start : {0x7FFFFFF0u, 0xFFFFFFF0u}) {
    auto stepAt = [&](uint32_t tick) {
      f.tick = tick;
      float t = 0;
      f.frame.AdvanceTime(t);
      return t;
    };
    while (stepAt(start) != 0 || !f.frame.TimeRunning()) {
    }
    EXPECT_FLOAT_EQ(stepAt(start + 0x20), 0.032f);
  }
}

TEST(AdvanceTime, FirstFrameHasStepZeroWhateverTheCounterReads) {
  // Below and past the counter's sign boundary (about 24.9 days of uptime) and near its wrap.
  for (uint32_t start : {0u, 5000u, 0x7FFFFFF0u, 0x80000010u, 0xC0000000u, 0xFFFFFFF0u}) {
    SceneFixture f;
    f.tick = start;
    float t = 0;
    f.frame.AdvanceTime(t);
    EXPECT_FLOAT_EQ(t, 0) << start;
    EXPECT_TRUE(f.frame.TimeRunning()) << start;
    f.tick = start + 0x20;  // the next frame gets the true step, also across the boundary
    t = 0;
    f.frame.AdvanceTime(t);
    EXPECT_FLOAT_EQ(t, 0.032f) << start;
  }
}

TEST(UpdateBody, OrbitsAndSpins) {
  SceneFixture f;
  f.Build();
  auto& b = f.fields.Bodies;
  float dist = 0;
  b[3].OrbitAngle = 0.5f;
  f.frame.UpdateBody(3, 1, dist);
  EXPECT_FLOAT_EQ(b[3].OrbitAngle, 358.5f);
  EXPECT_NEAR(b[3].Location.x, 200 * std::sin(0.5 * 0.0174532925), 1e-4);
  EXPECT_NEAR(b[3].Location.z, 200 * std::cos(0.5 * 0.0174532925), 1e-3);

  b[2].RotYaw = 359;
  f.frame.UpdateBody(2, 0.2f, dist);
  EXPECT_NEAR(b[2].RotYaw, 1, 1e-4);
  b[1].RotYaw = 1;
  f.frame.UpdateBody(1, 0.2f, dist);
  EXPECT_NEAR(b[1].RotYaw, 359, 1e-4);
  b[7].RotPitch = 5;
  b[7].RotYaw = 0;
  f.frame.UpdateBody(7, 1, dist);
  EXPECT_FLOAT_EQ(b[7].RotPitch, 355);
  EXPECT_EQ(b[7].RotYaw, 0);
  EXPECT_EQ(b[7].RotRoll, 85);

  for (int16_t i : {0, 10}) {
    b[i].Location = {5, 5, 5};
    f.frame.UpdateBody(i, 1, dist);
    EXPECT_EQ(b[i].Location, (D3DVECTOR{0, 0, 0}));
  }
}

TEST(RenderFrame, FarPlanetsKeepTheirMoonsStill) {
  SceneFixture f;
  f.Build();
  f.Frame();
  std::vector<float> neptuneMoons;
  for (auto& m : *f.fields.Bodies[8].Moons) neptuneMoons.push_back(m.OrbitAngle);
  float neptune = f.fields.Bodies[8].OrbitAngle;
  float earthMoon = (*f.fields.Bodies[3].Moons)[0].OrbitAngle;
  f.Frame(500);
  for (size_t k = 0; k < neptuneMoons.size(); ++k)
    EXPECT_EQ((*f.fields.Bodies[8].Moons)[k].OrbitAngle, neptuneMoons[k]);
  EXPECT_NE(f.fields.Bodies[8].OrbitAngle, neptune);
  EXPECT_NE((*f.fields.Bodies[3].Moons)[0].OrbitAngle, earthMoon);
}

TEST(Viewpoint, MotionFollowsTheSettings) {
  struct Case {
    int16_t rotation, distance, speed;
    int frames;
    bool stillMoving;
    float expectedZ;  // camera z after the frames (NaN: not checked)
  } cases[] = {
      {2, 0, 10, 20, false, 120},
      {2, 1, 10, 5, false, 120},        // one travel frame with step 0
      {2, -160, 10, 160, false, 120 + 159 * 0.2f},
      {2, -160, 10, 100, true, 120 + 99 * 0.2f},
      {2, -32768, 10, 50, true, 120 + 49 * 0.2f},
      {2, 5, 10, 3, true, 120 - 2 * 0.2f},
  };
  for (const Case& c : cases) {
    SceneFixture f;
    f.settings.ViewRotation = c.rotation;
    f.settings.ViewDistance = c.distance;
    f.Build();
    for (int i = 0; i < c.frames; ++i) f.Frame(10);
    EXPECT_EQ(f.frame.Viewpoint().MoveAhead || f.frame.Viewpoint().MoveBack, c.stillMoving) << c.distance;
    EXPECT_NEAR(f.fields.Camera->Position().z, c.expectedZ, 1e-2) << c.distance;
    EXPECT_EQ(f.log.Exactly("SetTransform 2"), 3u);  // the view is set every frame
  }

  SceneFixture right;
  right.settings.ViewRotation = 1;
  right.settings.ViewSpeed = 20;
  right.Build();
  right.Frame();
  right.Frame(500);
  EXPECT_NEAR(right.fields.Camera->yaw(), -10, 1e-3);

  SceneFixture curve;
  curve.settings.ViewRotation = 0;
  curve.settings.ViewDistance = 5;
  curve.Build();
  for (int i = 0; i < 6; ++i) curve.Frame(100);
  EXPECT_GT(curve.fields.Camera->Position().x, 0.1f);  // left its place along an arc, to its left (+x)
  EXPECT_GT(curve.fields.Camera->yaw(), 0);
}
