/*
 * Checks the camera built by InitCamVec or InitCamAng and then moved, turned or pointed, mostly
 * from StartCamera's pose at z 120 looking at the origin with y up. Results are read back through
 * the position and direction vectors, the kept angles, the rotation and view matrices, and InView,
 * which tests a point against a cone and places it on the viewport.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "camera/camera.h"
#include "platform/render/render_math.h"
#include "tests/support/near.h"

using namespace d3d;
using camera::Camera;
using testsupport::ExpectNear;
using camera::Camera;

namespace {
// 384 / 1024 is 0.375, StartCamera's default aspect, and this viewport's centre is (512, 192),
// where a point straight ahead lands.
const D3DVIEWPORT8 kViewport{0, 0, 1024, 384, 0, 1};

// The aspect passed here comes back as InViewCosine, so tests pass a cosine to move the edge of
// InView's cone.
Camera StartCamera(float aspect = 0.375f) {
  Camera cam;
  cam.InitCamVec(float(3.14159265 / 4), aspect, 1, 4000, kViewport, true, {0, 0, 120}, {0, 0, 0}, {0, 1, 0});
  return cam;
}
}  // namespace

TEST(Camera, StartsAt120LookingAtTheSun) {
  Camera cam = StartCamera();
  ExpectNear(cam.Position(), {0, 0, 120});
  ExpectNear(cam.Front(), {0, 0, -1});
  ExpectNear(cam.Top(), {0, 1, 0});
  EXPECT_EQ(cam.yaw(), 0);
  EXPECT_EQ(cam.pitch(), 0);
  EXPECT_EQ(cam.roll(), 0);
  EXPECT_FLOAT_EQ(cam.InViewCosine(), 0.375f);
  D3DMATRIX expected;
  D3DVECTOR eye{0, 0, 120}, at{0, 0, 0}, up{0, 1, 0};
  D3DXMatrixLookAtLH(&expected, &eye, &at, &up);
  EXPECT_EQ(cam.Viewmatrix(), expected);
  // Right points through the middle of the view's right edge, not along the side axis.
  EXPECT_LT(cam.Right().z, -0.9f);
  EXPECT_LT(cam.Right().x, 0);
}

TEST(Camera, MovesAlongFrontAndByTranslation) {
  struct Case {
    float forward;
    D3DVECTOR relative;
    D3DVECTOR position;
  } cases[] = {
      {20, {0, 0, 0}, {0, 0, 100}},
      {-20, {0, 0, 0}, {0, 0, 140}},
      {0, {0, 0, 10}, {0, 0, 110}},
  };
  for (const Case& c : cases) {
    Camera cam = StartCamera();
    // A zero forward picks the MoveRel path; MoveRel(0, 0, 10) ending at z 110 shows relative z
    // runs along the front, here -z.
    if (c.forward != 0) cam.MoveForward(c.forward);
    else cam.MoveRel(c.relative.x, c.relative.y, c.relative.z);
    ExpectNear(cam.Position(), c.position);
  }
  Camera cam = StartCamera();
  cam.MoveAbs(5, 6, 7);
  ExpectNear(cam.Position(), {5, 6, 7});
}

TEST(Camera, RotateRelTurnsLeftAndWrapsKeptAngles) {
  Camera cam = StartCamera();
  cam.RotateRel(10, 0, 0);
  EXPECT_NEAR(cam.yaw(), 10, 1e-4);
  // A positive yaw turns the view left: the Sun, straight ahead before, is now right of centre.
  float sx = 0, sy = 0, sz = 0, dist = 0;
  ASSERT_TRUE(cam.InView(sx, sy, sz, dist, {0, 0, 0}));
  EXPECT_GT(sx, 512);
  EXPECT_NEAR(sy, 192, 1e-3);

  // Thirty-five more turns of 10 degrees pass 180 degrees, so the kept yaw must wrap to stay
  // within ±180.
  float largest = 0;
  for (int i = 1; i < 36; ++i) {
    cam.RotateRel(10, 0, 0);
    largest = std::max(largest, std::fabs(cam.yaw()));
  }
  EXPECT_LE(largest, 180.0f);
  // Thirty-six turns make 6.28 radians, not quite a full turn.
  D3DMATRIX r = cam.RotationMatrix();
  D3DMATRIX start = StartCamera().RotationMatrix();
  D3DMATRIX turned;
  D3DXMatrixRotationYawPitchRoll(&turned, 6.28f, 0, 0);
  // The start rotation acts first and the 6.28-radian yaw second, as D3DXMatrixMultiply applies
  // its first matrix first.
  D3DXMatrixMultiply(&turned, &start, &turned);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR((&r._11)[i], (&turned._11)[i], 1e-4);
  // Because 6.28 falls short of 2π, the yaw terms still differ from the start by more than 1e-3.
  EXPECT_GT(std::fabs(r._13 - start._13) + std::fabs(r._31 - start._31), 1e-3);

  Camera still = StartCamera();
  still.RotateRel(0, 0, 0);
  EXPECT_EQ(still.RotationMatrix(), StartCamera().RotationMatrix());
}

TEST(Camera, InViewIsAConeTest) {
  Camera cam = StartCamera();
  float sx = -1, sy = -1, sz = -1, dist = -1;
  EXPECT_TRUE(cam.InView(sx, sy, sz, dist, {0, 0, 0}));
  EXPECT_FLOAT_EQ(sx, 512);
  EXPECT_FLOAT_EQ(sy, 192);
  EXPECT_FLOAT_EQ(dist, 120);

  // A threshold equal to the target's cosine puts the target exactly on the cone's edge.
  const D3DVECTOR target{30, 0, 60};
  // D is the reversed front, (0, 0, 1), and E the unit vector from target to camera, (-30, 0, 60)
  // / 67.08, so edge is 60 / 67.08, about 0.894.
  D3DVECTOR p{0, 0, 120}, ahead{0, 0, 119}, D, E;
  D3DXVec3Subtract(&D, &p, &ahead);
  D3DXVec3Normalize(&D, &D);
  D3DXVec3Subtract(&E, &p, &target);
  D3DXVec3Normalize(&E, &E);
  float edge = D3DXVec3Dot(&D, &E);
  sx = sy = sz = -1;
  EXPECT_FALSE(StartCamera(edge).InView(sx, sy, sz, dist, target));
  // Equal fails and the next float below passes, so InView needs the cosine strictly above the
  // threshold.
  EXPECT_TRUE(StartCamera(std::nextafter(edge, 0.0f)).InView(sx, sy, sz, dist, target));

  sx = sy = sz = -1;
  EXPECT_FALSE(cam.InView(sx, sy, sz, dist, {0, 0, 200}));  // behind
  // The distance is written even when the point is out of view: 200 - 120 = 80.
  EXPECT_FLOAT_EQ(dist, 80);
  EXPECT_EQ(sx, -1);  // untouched when not in view
  EXPECT_FALSE(cam.InView(sx, sy, sz, dist, {0, 0, 120}));  // at the camera itself
  EXPECT_EQ(dist, 0);
}

TEST(Camera, ErrorsAreReportedAndTheCallReturns) {
  Camera cam = StartCamera();
  std::vector<std::string> messages;
  // An infinite turn sends one message through this callback and returns without changing the
  // rotation.
  cam.CamError = [&](const std::string& m) { messages.push_back(m); };
  D3DMATRIX before = cam.RotationMatrix();
  cam.RotateRel(std::numeric_limits<float>::infinity(), 0, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Error (6:Overflow)");
  EXPECT_EQ(cam.RotationMatrix(), before);
  cam.MoveForward(std::numeric_limits<float>::infinity());
  EXPECT_EQ(messages.size(), 2u);
  ExpectNear(cam.Position(), {0, 0, 120});
}

TEST(Camera, AnglesFromLookAtAndInitByAngles) {
  Camera cam;
  cam.InitCamAng(0.7f, 0.5f, 1, 100, kViewport, false, {1, 2, 3}, 90, 0, 0);
  EXPECT_NEAR(cam.yaw(), 90, 1e-3);  // kept as 1.57 radians, read back through 180 / 3.14
  ExpectNear(cam.Position(), {1, 2, 3});
  // Front is checked only to 1e-2 because 1.57 radians is short of a quarter turn.
  ExpectNear(cam.Front(), {-1, 0, 0}, 1e-2f);

  Camera look = StartCamera();
  look.LookAtSetTop({120, 0, 120}, {0, 1, 0});
  ExpectNear(look.Front(), {1, 0, 0});
  // d = pos - target = (-120, 0, 0): atan(0) - 1.57
  EXPECT_NEAR(look.yaw(), -1.57 * 180 / 3.14, 1e-3);
}
