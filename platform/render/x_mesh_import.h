// The part of reading a .x file that needs Assimp: bytes that passed PreScanXFile become a mesh.
//
// It is built as a module of its own (tessarin-xmesh.so, beside the executable) and loaded
// only while meshes are read: Assimp and the libraries it pulls in would otherwise stay mapped
// for the whole run (about 6 MB of resident memory) for two small files read at start.
#pragma once
#include <string>

#include "platform/render/x_mesh_file.h"

namespace platform::mesh {
bool ImportXMesh(const std::string& bytes, XMeshFile* out, std::string* why);
}  // namespace platform::mesh

// The module's one entry point, found by name.
extern "C" bool tessarin_import_x_mesh(const std::string* bytes, platform::mesh::XMeshFile* out, std::string* why);
constexpr const char* kXMeshModuleFile = "tessarin-xmesh.so";
constexpr const char* kXMeshModuleEntry = "tessarin_import_x_mesh";
