// The .x mesh loading paths: our pre-scan, then the parser behind it (Assimp), and our own reader.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/render/x_mesh_file.h"
#include "platform/render/x_mesh_reader.h"

namespace {
void CheckMesh(platform::mesh::XMeshFile& mesh) {
  for (uint32_t index : mesh.mesh.indices)
    if (index >= mesh.mesh.vertices.size()) __builtin_trap();
  platform::mesh::ComputeVertexNormals(mesh.mesh);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string file = [] {
    char tmpl[] = "/tmp/fuzz-mesh-XXXXXX";
    return std::string(mkdtemp(tmpl)) + "/m.x";
  }();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
  platform::mesh::XMeshFile mesh;
  std::string why;
  if (platform::mesh::LoadXMeshFile(file, &mesh, &why)) CheckMesh(mesh);
  std::string bytes;
  platform::mesh::XMeshFile own;
  if (platform::mesh::ReadCheckedXFile(file, &bytes, &why) && platform::mesh::ReadXMesh(bytes, &own, &why)) CheckMesh(own);
  return 0;
}
