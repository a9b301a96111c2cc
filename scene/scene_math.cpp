/*
 * Small builders for vectors and colours, and a world matrix for a scaled, rotated and moved body,
 * with all angles given in degrees.
 */
#include "scene/scene_math.h"

#include "platform/render/render_math.h"

namespace scene {
d3d::D3DVECTOR MakeD3DVector(float X, float Y, float z) {
  return {X, Y, z};
}

d3d::D3DCOLORVALUE MakeColorValue(float r, float g, float b, float a) {
  return {r, g, b, a};
}

d3d::D3DMATRIX SetMatrix(const d3d::D3DVECTOR& ObjVector, float yaw, float pitch, float roll,
                         float sx, float sy, float sz) {
  using namespace d3d;
  D3DMATRIX s, r, t, sr, out;
  D3DXMatrixScaling(&s, sx, sy, sz);
  // Each angle is converted through double before the rotation matrix is built.
  float yawRad = float(double(yaw) * kSceneRadiansPerDegree);
  float pitchRad = float(double(pitch) * kSceneRadiansPerDegree);
  float rollRad = float(double(roll) * kSceneRadiansPerDegree);
  D3DXMatrixRotationYawPitchRoll(&r, yawRad, pitchRad, rollRad);
  D3DXMatrixTranslation(&t, ObjVector.x, ObjVector.y, ObjVector.z);
  // The scale matrix times the rotation, then times the translation: a point is scaled, then
  // turned, then moved. With sx 2, no rotation and ObjVector (10,0,0), the point (1,0,0) ends at
  // (12,0,0).
  D3DXMatrixMultiply(&sr, &s, &r);
  D3DXMatrixMultiply(&out, &sr, &t);
  return out;
}
}  // namespace scene
