/*
 * Checks the matrix and vector helpers the camera and scene use: SetMatrix's order of scale,
 * rotation and move, the two degree factors, multiplies whose output is an input, look-at and
 * perspective elements, the viewport projection round trip, and basic vector and colour results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera.h"
#include "platform/render/render_math.h"
#include "scene/scene_math.h"
#include "tests/support/near.h"

using namespace d3d;
using testsupport::ExpectNear;
using scene::SetMatrix;

namespace {
// Transforms v as a point into homogeneous p[0..3] and divides by w to give a 3D point.
D3DVECTOR Apply(const D3DVECTOR& v, const D3DMATRIX& m) {
  float p[4];
  TransformPoint(v, m, p);
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}
}  // namespace

TEST(SetMatrix, ScalesThenRotatesThenMoves) {
  D3DMATRIX t = SetMatrix({1, 2, 3}, 0, 0, 0, 1, 1, 1);
  D3DMATRIX expected;
  D3DXMatrixTranslation(&expected, 1, 2, 3);
  EXPECT_EQ(t, expected);

  struct Case {
    float yaw, pitch, roll, sx;
    D3DVECTOR in, out;
  } cases[] = {
      {90, 0, 0, 1, {1, 0, 0}, {0, 0, -1}},
      {90, 0, 0, 2, {1, 0, 0}, {0, 0, -2}},
      {0, 90, 0, 1, {0, 1, 0}, {0, 0, 1}},
      {0, 0, 90, 1, {1, 0, 0}, {0, 1, 0}},
      // roll acts first, then pitch, then yaw
      {90, 0, 90, 1, {1, 0, 0}, {0, 1, 0}},
      {90, 90, 0, 1, {0, 1, 0}, {1, 0, 0}},
  };
  // Worked case {90, 90, 0}: pitch 90 takes +y to +z, then yaw 90, which takes +x to -z, takes +z
  // to +x, giving (1, 0, 0).
  for (const Case& c : cases)
    ExpectNear(Apply(c.in, SetMatrix({0, 0, 0}, c.yaw, c.pitch, c.roll, c.sx, 1, 1)), c.out, 1e-6f);
}

TEST(AngleFactors, CameraUsesPiAs314AndTheSceneMorePlaces) {
  // 180 times the camera factor is 3.14, so it is 3.14 / 180 = 0.0174444 and its inverse 180 /
  // 3.14 = 57.3248, while the scene factor uses 3.14159265.
  EXPECT_FLOAT_EQ(float(180 * camera::Camera::kDegreesToRadians), 3.14f);
  EXPECT_FLOAT_EQ(float(180 * scene::kSceneRadiansPerDegree), 3.14159265f);
  EXPECT_DOUBLE_EQ(camera::Camera::kDegreesToRadians, 0.017444444444444446);
  EXPECT_DOUBLE_EQ(camera::Camera::kRadiansToDegrees, 57.324840764331206);
}

TEST(MatrixMultiply, OutputMayBeAnInput) {
  D3DMATRIX a, b, expected, inPlace;
  D3DXMatrixRotationYawPitchRoll(&a, 0.3f, 0.2f, 0.1f);
  D3DXMatrixTranslation(&b, 5, 6, 7);
  D3DXMatrixMultiply(&expected, &a, &b);
  inPlace = a;
  // Either input may share the output's storage and the product is still exact, so the helper must
  // read both inputs before writing.
  D3DXMatrixMultiply(&inPlace, &inPlace, &b);
  EXPECT_EQ(inPlace, expected);
  inPlace = b;
  D3DXMatrixMultiply(&inPlace, &a, &inPlace);
  EXPECT_EQ(inPlace, expected);
  // A acts first: the rotation is applied before the translation.
  EXPECT_FLOAT_EQ(expected._41, 5);
}

TEST(ViewAndProjection, LookAtAndPerspectiveHaveTheirDefinedElements) {
  D3DVECTOR eye{0, 0, 120}, at{0, 0, 0}, up{0, 1, 0};
  D3DMATRIX v;
  D3DXMatrixLookAtLH(&v, &eye, &at, &up);
  EXPECT_FLOAT_EQ(v._11, -1);
  EXPECT_FLOAT_EQ(v._22, 1);
  EXPECT_FLOAT_EQ(v._33, -1);
  EXPECT_FLOAT_EQ(v._43, 120);
  D3DMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, 0.7853982f, 0.375f, 1, 4000);
  // _22 is cot(fov / 2) = cot(π / 8) ≈ 2.4142 and _11 divides it by the aspect; with near 1 and
  // far 4000, _33 = far / (far - near) and _43 = -near * far / (far - near).
  EXPECT_NEAR(p._22, 2.4142137f, 1e-6);
  EXPECT_NEAR(p._11, 2.4142137f / 0.375f, 1e-5);
  EXPECT_FLOAT_EQ(p._33, 4000.0f / 3999.0f);
  EXPECT_FLOAT_EQ(p._34, 1);
  EXPECT_FLOAT_EQ(p._43, -4000.0f / 3999.0f);
  EXPECT_EQ(p._44, 0);
}

TEST(Vec3Project, OriginLandsOnViewportCentreAndUnprojectGoesBack) {
  D3DVIEWPORT8 vp{10, 20, 1024, 384, 0, 1};
  D3DMATRIX id, proj;
  D3DXMatrixIdentity(&id);
  D3DXMatrixPerspectiveFovLH(&proj, 0.7f, 0.375f, 1, 4000);
  D3DVECTOR origin{0, 0, 0}, out;
  // Viewport offset (10, 20) plus half its size (512, 192) is where the origin lands with identity
  // view and world.
  EXPECT_EQ(D3DXVec3Project(&out, &origin, &vp, &proj, &id, &id), D3D_OK);
  EXPECT_FLOAT_EQ(out.x, 10 + 512);
  EXPECT_FLOAT_EQ(out.y, 20 + 192);

  D3DVECTOR point{3, -2, 50}, screen, back;
  D3DXVec3Project(&screen, &point, &vp, &proj, &id, &id);
  EXPECT_EQ(D3DXVec3Unproject(&back, &screen, &vp, &proj, &id, &id), D3D_OK);
  ExpectNear(back, point, 1e-2f);
}

TEST(Vectors, BasicOperationsAndZeroLength) {
  D3DVECTOR a{1, 2, 3}, b{4, 5, 6}, out;
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), 32);
  D3DXVec3Cross(&out, &a, &b);
  EXPECT_EQ(out, (D3DVECTOR{-3, 6, -3}));
  D3DXVec3Subtract(&out, &a, &b);
  EXPECT_EQ(out, (D3DVECTOR{-3, -3, -3}));
  D3DVECTOR zero{0, 0, 0};
  D3DXVec3Normalize(&out, &zero);
  EXPECT_EQ(out, zero);
  D3DXVec3Cross(&a, &a, &b);  // output is an input
  EXPECT_EQ(a, (D3DVECTOR{-3, 6, -3}));
  // 0.3 * 255 = 76.5 comes out as 0x4D (77); alpha sits in the top byte, then red, green and blue.
  EXPECT_EQ(D3DColorRGBA(0.3f, 0.3f, 0.3f, 1.0f), 0xFF4D4D4Du);
  EXPECT_EQ(D3DColorRGBA(0, 1, 0, 1), 0xFF00FF00u);
}
