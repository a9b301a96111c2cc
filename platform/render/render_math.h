// The math operations of the rendering utility library, as our own code:
// left-handed, row vectors (v' = v × M), A × B applies A first. An output may be
// one of the inputs.
#pragma once
#include "platform/render/render_types.h"

namespace d3d {
using HRESULT = int32_t;
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_INVALIDCALL = int32_t(0x8876086CU);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = int32_t(0x8876017CU);

D3DMATRIX* D3DXMatrixIdentity(D3DMATRIX* out);
D3DMATRIX* D3DXMatrixMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
D3DMATRIX* D3DXMatrixScaling(D3DMATRIX* out, float sx, float sy, float sz);
D3DMATRIX* D3DXMatrixTranslation(D3DMATRIX* out, float x, float y, float z);
D3DMATRIX* D3DXMatrixRotationYawPitchRoll(D3DMATRIX* out, float yaw, float pitch, float roll);
D3DMATRIX* D3DXMatrixLookAtLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at,
                              const D3DVECTOR* up);
D3DMATRIX* D3DXMatrixPerspectiveFovLH(D3DMATRIX* out, float fovy, float aspect, float zn, float zf);
// Nothing (and out untouched) when the matrix has no inverse.
D3DMATRIX* D3DXMatrixInverse(D3DMATRIX* out, const D3DMATRIX* m);

float D3DXVec3Length(const D3DVECTOR* v);
float D3DXVec3Dot(const D3DVECTOR* a, const D3DVECTOR* b);
D3DVECTOR* D3DXVec3Cross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
D3DVECTOR* D3DXVec3Subtract(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
// A zero-length vector normalises to the zero vector.
D3DVECTOR* D3DXVec3Normalize(D3DVECTOR* out, const D3DVECTOR* v);
HRESULT D3DXVec3Project(D3DVECTOR* out, const D3DVECTOR* v, const D3DVIEWPORT8* viewport,
                        const D3DMATRIX* projection, const D3DMATRIX* view, const D3DMATRIX* world);
HRESULT D3DXVec3Unproject(D3DVECTOR* out, const D3DVECTOR* v, const D3DVIEWPORT8* viewport,
                          const D3DMATRIX* projection, const D3DMATRIX* view, const D3DMATRIX* world);
D3DCOLOR D3DColorRGBA(float r, float g, float b, float a);

// v (as (x, y, z, 1)) × m, without the division by w.
void TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m, float out[4]);
}  // namespace d3d
