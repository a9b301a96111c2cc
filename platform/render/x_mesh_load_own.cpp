// .x files read by our own parser (the Windows build's).
#include "platform/render/x_mesh_file.h"
#include "platform/render/x_mesh_reader.h"

namespace platform::mesh {
bool LoadXMeshFile(const std::string& path, XMeshFile* out, std::string* why) {
  std::string bytes;
  return ReadCheckedXFile(path, &bytes, why) && ReadXMesh(bytes, out, why);
}

bool LoadXMeshBytes(const std::string& bytes, XMeshFile* out, std::string* why) {
  if (std::string refused = PreScanXFile(bytes); !refused.empty()) {
    *why = refused;
    return false;
  }
  return ReadXMesh(bytes, out, why);
}
}  // namespace platform::mesh
