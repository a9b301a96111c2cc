// Reading DirectX .x mesh files into vertex and index lists with their subsets.
//
// Provided: uncompressed text ("txt ") and binary ("bin ") files with 32- or 64-bit
// floats; meshes of every frame, with the frames' transforms; one subset per material
// (the face material list), material colours and texture file names; positions,
// normals and texture coordinates as the file holds them (no handedness conversion).
// Refused, before the parser sees them: compressed files, nesting deeper than 64,
// counts larger than the file could hold; after parsing: indices outside the vertex
// list, material indices outside the material list, empty meshes.
// Not provided: skinning, animation, vertex colours, progressive meshes.
// The parser behind the checks is our own (x_mesh_reader.h), on both systems.
#pragma once
#include <string>
#include <vector>

#include "platform/render/mesh_data.h"
#include "platform/render/render_device.h"

namespace platform::mesh {
struct XMeshFile {
  MeshData mesh;
  d3d::D3DXMaterialsBuffer materials;
};

constexpr int kMaxXNesting = 64;

// Checks the raw bytes of a .x file before any parser sees them; "" when acceptable.
std::string PreScanXFile(const std::string& bytes);

// The bytes of a .x file that passed PreScanXFile; false with a reason when it is missing or
// refused.
bool ReadCheckedXFile(const std::string& path, std::string* bytes, std::string* why);

// Loads a .x file with the system's parser; false with a reason when it is missing, refused
// or malformed.
bool LoadXMeshFile(const std::string& path, XMeshFile* out, std::string* why);
// The same for a .x file's bytes already in memory (a mesh the program carries).
bool LoadXMeshBytes(const std::string& bytes, XMeshFile* out, std::string* why);

// Area-weighted vertex normals of the faces (clockwise front faces, left-handed).
void ComputeVertexNormals(MeshData& mesh);
}  // namespace platform::mesh
