// A mesh on the CPU side, as every device takes it: vertices with position, normal and one
// pair of texture coordinates, triangle indices, and one index range per subset (material).
#pragma once
#include <cstdint>
#include <vector>

namespace platform::mesh {
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
};

struct MeshData {
  struct Subset {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Subset> subsets;
  bool hasNormals = false;
  bool hasTexCoords = false;
};
}  // namespace platform::mesh
