// The value records the scene exchanges with the rendering device: vectors, row-major
// matrices (row vectors, translation in _41.._43), viewport, colours, material, light.
#pragma once
#include <cstdint>

namespace d3d {
struct D3DVECTOR {
  float x = 0, y = 0, z = 0;
  // The defaulted == compares member by member as floats, so 0 equals -0 and a NaN member never
  // compares equal.
  bool operator==(const D3DVECTOR&) const = default;
};

struct D3DMATRIX {
  float _11 = 0, _12 = 0, _13 = 0, _14 = 0;
  float _21 = 0, _22 = 0, _23 = 0, _24 = 0;
  float _31 = 0, _32 = 0, _33 = 0, _34 = 0;
  float _41 = 0, _42 = 0, _43 = 0, _44 = 0;

  // row * 4 + col walks the sixteen floats from _11 in declaration order, so m(3, 0) is _41, the
  // first translation entry.
  float& m(int row, int col) { return (&_11)[row * 4 + col]; }
  float m(int row, int col) const { return (&_11)[row * 4 + col]; }
  bool operator==(const D3DMATRIX&) const = default;
};

struct D3DVIEWPORT8 {
  uint32_t X = 0, Y = 0, Width = 0, Height = 0;
  float MinZ = 0, MaxZ = 0;
  bool operator==(const D3DVIEWPORT8&) const = default;
};

struct D3DCOLORVALUE {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const D3DCOLORVALUE&) const = default;
};

using D3DCOLOR = uint32_t;  // 0xAARRGGBB

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
  float Power = 0;
  bool operator==(const D3DMATERIAL8&) const = default;
};

// The values start at 1, so a light's default Type of 0 is none of them.
enum D3DLIGHTTYPE : int32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

struct D3DLIGHT8 {
  // Holds a D3DLIGHTTYPE value as a plain int32_t. It defaults to 0.
  int32_t Type = 0;
  D3DCOLORVALUE Diffuse, Specular, Ambient;
  D3DVECTOR Position, Direction;
  float Range = 0, Falloff = 0, Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0, Theta = 0,
        Phi = 0;
  bool operator==(const D3DLIGHT8&) const = default;
};

struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RECT&) const = default;
};
}  // namespace d3d
