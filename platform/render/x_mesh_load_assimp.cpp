// The .x parser of the Linux build: Assimp, in a module of its own that is loaded only while a
// file is read (x_mesh_import.h says why).
#include "platform/render/x_mesh_file.h"
#include "platform/render/x_mesh_import.h"
#include "platform/system/modules.h"

namespace platform::mesh {
namespace {
#ifdef TESSARIN_XMESH_BUILT_IN
bool ParseCheckedBytes(const std::string& bytes, XMeshFile* out, std::string* why) {
  return ImportXMesh(bytes, out, why);
}
#else
// Loads the mesh reader (installed beside the executable) for this one file and unloads it again.
bool ParseCheckedBytes(const std::string& bytes, XMeshFile* out, std::string* why) {
  std::string reason;
  void* module = platform::LoadModuleBesideProgram(kXMeshModuleFile, &reason);
  if (module == nullptr) {
    *why = "the mesh reader cannot be loaded: " + reason;
    return false;
  }
  auto import = reinterpret_cast<decltype(&tessarin_import_x_mesh)>(platform::ModuleEntry(module, kXMeshModuleEntry));
  bool ok = false;
  if (import == nullptr) *why = "the mesh reader has no entry point";
  else ok = import(&bytes, out, why);
  platform::UnloadModule(module);
  return ok;
}
#endif
}  // namespace

bool LoadXMeshFile(const std::string& path, XMeshFile* out, std::string* why) {
  std::string bytes;
  return ReadCheckedXFile(path, &bytes, why) && ParseCheckedBytes(bytes, out, why);
}
}  // namespace platform::mesh
