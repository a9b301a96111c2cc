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

// The vertex format the mesh's data stands for: positions, and normals and one pair of
// texture coordinates where it has them.
uint32_t VertexFormatOf(const MeshData& mesh);
// The mesh in another vertex format: parts the new format lacks are dropped, parts it adds
// start as zero.
MeshData InVertexFormat(MeshData mesh, uint32_t format);
}  // namespace platform::mesh
