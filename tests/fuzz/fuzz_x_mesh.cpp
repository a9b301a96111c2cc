// The .x mesh reading path: the checks before the reader, then our own reader. What it promises
// of every mesh it gives: whole triangles, indices inside the vertex list, subsets that cover
// the indices end to end, one material per subset, normals that can be computed.
#include <cstdint>
#include <string>

#include "tests/fuzz/require.h"
#include "platform/render/x_mesh_file.h"
#include "platform/render/x_mesh_reader.h"

namespace {
void CheckMesh(platform::mesh::XMeshFile& file) {
  const platform::mesh::MeshData& mesh = file.mesh;
  REQUIRE(!mesh.vertices.empty() && mesh.indices.size() % 3 == 0);
  for (uint32_t index : mesh.indices) REQUIRE(index < mesh.vertices.size());
  uint32_t next = 0;
  for (const auto& subset : mesh.subsets) {
    REQUIRE(subset.firstIndex == next && subset.indexCount % 3 == 0);
    next += subset.indexCount;
  }
  REQUIRE(next == mesh.indices.size());
  REQUIRE(file.materials.materials.size() == mesh.subsets.size() &&
          file.materials.textureNames.size() == file.materials.materials.size());
  platform::mesh::ComputeVertexNormals(file.mesh);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::mesh::XMeshFile mesh;
  std::string why;
  if (platform::mesh::PreScanXFile(bytes).empty() && platform::mesh::ReadXMesh(bytes, &mesh, &why)) CheckMesh(mesh);
  return 0;
}
