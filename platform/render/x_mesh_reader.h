// Our own .x parser, for systems with no mesh library to rely on (Windows has no D3DX 8 to
// load meshes with): bytes that passed PreScanXFile become a mesh.
//
// Provided: the Mesh, MeshNormals, MeshTextureCoords, MeshMaterialList, Material and
// TextureFilename blocks, materials defined at the top and referenced by name, Frames with
// their FrameTransformMatrix (row vectors, as the format stores them), polygons split into
// fans of triangles, one vertex per position and normal pair. Skipped: every other block
// (templates, headers, vertex colours, skin weights, animations).
#pragma once
#include <string>

#include "platform/render/x_mesh_file.h"

namespace platform::mesh {
bool ReadXMesh(const std::string& checkedBytes, XMeshFile* out, std::string* why);
}  // namespace platform::mesh
