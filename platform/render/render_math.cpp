/*
 * Matrix and vector helpers in the row-vector convention: a point is a row multiplied on the left,
 * so translation sits in the fourth row and transforms compose as world, then view, then
 * projection. Each helper writes its result into out and returns out. The projection and
 * unprojection helpers chain those products and then map between clip space and the viewport. The
 * look-at and perspective builders are left-handed, with depth running from 0 at the near plane to
 * 1 at the far plane.
 */
#include "platform/render/render_math.h"

#include <cmath>

namespace d3d {

D3DMATRIX* D3DXMatrixIdentity(D3DMATRIX* out) {
  *out = D3DMATRIX{};
  out->_11 = out->_22 = out->_33 = out->_44 = 1;
  return out;
}

D3DMATRIX* D3DXMatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b) {
  D3DMATRIX r;  // computed apart, so out may be a or b
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m(i, j) = a->m(i, 0) * b->m(0, j) + a->m(i, 1) * b->m(1, j) + a->m(i, 2) * b->m(2, j) +
                  a->m(i, 3) * b->m(3, j);
  *out = r;
  return out;
}

D3DMATRIX* D3DXMatrixScaling(D3DMATRIX* out, float sx, float sy, float sz) {
  *out = D3DMATRIX{};
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  out->_44 = 1;
  return out;
}

D3DMATRIX* D3DXMatrixTranslation(D3DMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DMATRIX* D3DXMatrixRotationYawPitchRoll(D3DMATRIX* out, float yaw, float pitch, float roll) {
  D3DMATRIX z, x, y;
  D3DXMatrixIdentity(&z);
  D3DXMatrixIdentity(&x);
  D3DXMatrixIdentity(&y);
  float cr = float(std::cos(double(roll))), sr = float(std::sin(double(roll)));
  float cp = float(std::cos(double(pitch))), sp = float(std::sin(double(pitch)));
  float cy = float(std::cos(double(yaw))), sy = float(std::sin(double(yaw)));
  // Roll turns about z, pitch about x and yaw about y; the product applies roll first, then pitch,
  // then yaw.
  z._11 = cr; z._12 = sr; z._21 = -sr; z._22 = cr;
  x._22 = cp; x._23 = sp; x._32 = -sp; x._33 = cp;
  y._11 = cy; y._13 = -sy; y._31 = sy; y._33 = cy;
  D3DMATRIX zx;
  D3DXMatrixMultiply(&zx, &z, &x);
  return D3DXMatrixMultiply(out, &zx, &y);
}

D3DMATRIX* D3DXMatrixLookAtLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at,
                              const D3DVECTOR* up) {
  D3DVECTOR zaxis, xaxis, yaxis;
  D3DXVec3Subtract(&zaxis, at, eye);
  D3DXVec3Normalize(&zaxis, &zaxis);
  // If up is parallel to the view direction, the cross product is zero and the x axis normalises
  // to zero.
  D3DXVec3Cross(&xaxis, up, &zaxis);
  D3DXVec3Normalize(&xaxis, &xaxis);
  D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
  D3DMATRIX r;
  r._11 = xaxis.x; r._12 = yaxis.x; r._13 = zaxis.x; r._14 = 0;
  r._21 = xaxis.y; r._22 = yaxis.y; r._23 = zaxis.y; r._24 = 0;
  r._31 = xaxis.z; r._32 = yaxis.z; r._33 = zaxis.z; r._34 = 0;
  // Example: eye (0,0,-5), at the origin and up (0,1,0) give axes x (1,0,0), y (0,1,0) and z
  // (0,0,1), with _43 = 5, so the eye lands at the origin looking down +z.
  r._41 = -D3DXVec3Dot(&xaxis, eye);
  r._42 = -D3DXVec3Dot(&yaxis, eye);
  r._43 = -D3DXVec3Dot(&zaxis, eye);
  r._44 = 1;
  *out = r;
  return out;
}

D3DMATRIX* D3DXMatrixPerspectiveFovLH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf) {
  float yScale = float(1.0 / std::tan(double(fovy) / 2.0));
  float xScale = yScale / aspect;
  *out = D3DMATRIX{};
  out->_11 = xScale;
  out->_22 = yScale;
  // Example: zn = 1 and zf = 100 give _33 = 100/99 and _43 = -100/99; after dividing by w = z, a
  // point at z = 1 gets depth 0 and one at z = 100 gets depth 1.
  out->_33 = zf / (zf - zn);
  out->_34 = 1;
  out->_43 = -zn * zf / (zf - zn);
  return out;
}

D3DMATRIX* D3DXMatrixInverse(D3DMATRIX* out, const D3DMATRIX* m) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m->m(i, j);
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // Only an exact zero or non-finite pivot fails; out is then left unwritten, since results are
    // copied only after all four columns are done.
    if (a[pivot][col] == 0.0 || !std::isfinite(a[pivot][col])) return nullptr;
    if (pivot != col)
      for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
    double inv = 1.0 / a[col][col];
    for (int j = 0; j < 8; ++j) a[col][j] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      double f = a[r][col];
      if (f == 0.0) continue;
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m(i, j) = float(a[i][j + 4]);
  return out;
}

float D3DXVec3Length(const D3DVECTOR* v) {
  return float(std::sqrt(double(v->x) * v->x + double(v->y) * v->y + double(v->z) * v->z));
}

float D3DXVec3Dot(const D3DVECTOR* a, const D3DVECTOR* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

D3DVECTOR* D3DXVec3Cross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
  D3DVECTOR r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
  return out;
}

D3DVECTOR* D3DXVec3Subtract(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
  *out = D3DVECTOR{a->x - b->x, a->y - b->y, a->z - b->z};
  return out;
}

D3DVECTOR* D3DXVec3Normalize(D3DVECTOR* out, const D3DVECTOR* v) {
  float length = D3DXVec3Length(v);
  // A zero vector stays zero instead of being divided by zero.
  if (length == 0.0f) {
    *out = D3DVECTOR{};
    return out;
  }
  *out = D3DVECTOR{v->x / length, v->y / length, v->z / length};
  return out;
}

// Treats v as (x, y, z, 1), so the fourth row adds the translation.
void TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m, float out[4]) {
  for (int j = 0; j < 4; ++j) out[j] = v.x * m.m(0, j) + v.y * m.m(1, j) + v.z * m.m(2, j) + m.m(3, j);
}

HRESULT D3DXVec3Project(D3DVECTOR* out, const D3DVECTOR* v, const D3DVIEWPORT8* vp,
                        const D3DMATRIX* projection, const D3DMATRIX* view, const D3DMATRIX* world) {
  D3DMATRIX wv, wvp;
  D3DXMatrixMultiply(&wv, world, view);
  D3DXMatrixMultiply(&wvp, &wv, projection);
  float p[4];
  TransformPoint(*v, wvp, p);
  // A point on the eye plane (w = 0) is taken undivided, so the eye itself lands on the centre.
  float w = p[3] != 0.0f ? p[3] : 1.0f;
  float px = p[0] / w, py = p[1] / w, pz = p[2] / w;
  // Example: Width 640, X 0 and px = 0 give x = 320; py = 1 maps to the top edge, Y.
  out->x = float(vp->X) + (1.0f + px) * float(vp->Width) / 2.0f;
  out->y = float(vp->Y) + (1.0f - py) * float(vp->Height) / 2.0f;
  out->z = vp->MinZ + pz * (vp->MaxZ - vp->MinZ);
  return D3D_OK;
}

HRESULT D3DXVec3Unproject(D3DVECTOR* out, const D3DVECTOR* v, const D3DVIEWPORT8* vp,
                          const D3DMATRIX* projection, const D3DMATRIX* view, const D3DMATRIX* world) {
  D3DMATRIX wv, wvp, inverse;
  D3DXMatrixMultiply(&wv, world, view);
  D3DXMatrixMultiply(&wvp, &wv, projection);
  // A singular combined matrix returns the error without writing out.
  if (D3DXMatrixInverse(&inverse, &wvp) == nullptr) return D3DERR_INVALIDCALL;
  // Undoes the viewport mapping of D3DXVec3Project, giving clip-space coordinates again.
  D3DVECTOR p{(v->x - float(vp->X)) * 2.0f / float(vp->Width) - 1.0f,
              1.0f - (v->y - float(vp->Y)) * 2.0f / float(vp->Height),
              (v->z - vp->MinZ) / (vp->MaxZ - vp->MinZ)};
  float r[4];
  TransformPoint(p, inverse, r);
  float w = r[3] != 0.0f ? r[3] : 1.0f;
  *out = D3DVECTOR{r[0] / w, r[1] / w, r[2] / w};
  return D3D_OK;
}

D3DCOLOR D3DColorRGBA(float r, float g, float b, float a) {
  auto channel = [](float v) -> uint32_t {
    // Also sends NaN to 0, since the comparison is false for it.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return uint32_t(v * 255.0f + 0.5f);  // 0.3 packs to 77
  };
  // Packs as ARGB with alpha in the top byte: (1, 0, 0, 1) gives 0xFFFF0000.
  return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}
}  // namespace d3d
