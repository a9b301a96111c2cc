// The .x mesh loading path: our pre-scan, then the parser behind it.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/render/x_mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string file = [] {
    char tmpl[] = "/tmp/fuzz-mesh-XXXXXX";
    return std::string(mkdtemp(tmpl)) + "/m.x";
  }();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
  platform::gl::XMeshFile mesh;
  std::string why;
  if (platform::gl::LoadXMeshFile(file, &mesh, &why)) {
    for (uint32_t index : mesh.mesh.indices)
      if (index >= mesh.mesh.vertices.size()) __builtin_trap();
    platform::gl::ComputeVertexNormals(mesh.mesh);
  }
  return 0;
}
