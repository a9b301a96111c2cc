// Small builders the display uses for points, colours and body world matrices.
#pragma once
#include "platform/render/render_types.h"

namespace scene {
// Degrees to radians for bodies and orbits (the camera uses its own factor).
inline constexpr double kSceneRadiansPerDegree = 0.0174532925;

d3d::D3DVECTOR MakeD3DVector(float X, float Y, float z);
d3d::D3DCOLORVALUE MakeColorValue(float r, float g, float b, float a);
// Scale, then roll about z, pitch about x, yaw about y (degrees), then move to ObjVector.
d3d::D3DMATRIX SetMatrix(const d3d::D3DVECTOR& ObjVector, float yaw, float pitch, float roll,
                         float sx, float sy, float sz);
}  // namespace scene
