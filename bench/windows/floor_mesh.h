// The floor's meshes and bodies, from the program's own .x reader and catalogue in a file of
// their own (their types and Direct3D's headers do not meet).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FloorMesh {
  std::vector<float> vertices;  // position, normal, texture coordinates: 8 floats each
  std::vector<uint16_t> indices;
};
bool ReadFloorMesh(const std::string& path, FloorMesh* out);

// One draw of a frame: where, how large (x, y, z), with which picture, and how.
struct FloorDraw {
  enum Kind { Backdrop, Sun, Planet, Moon, Ring } kind;
  float x, y, z, sx, sy, sz;
  int texture;  // 0 .. 12, as the texture files are numbered
};
// What a frame draws at t seconds: the bodies of the catalogue at their distances and sizes
// (planets at 200 units per orbit radius, moons round them, rings on Jupiter, Saturn and
// Uranus), every one of them, as a frame that looks at the Sun from 120 units does.
std::vector<FloorDraw> FloorFrame(float t);
