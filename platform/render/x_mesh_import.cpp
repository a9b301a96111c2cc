/*
 * Turns the bytes of a .x file into one MeshData. Assimp parses them, CollectMeshes walks the node
 * tree and gathers each mesh with its accumulated transform, and ImportXMesh bakes those
 * transforms into the vertices, sorts triangle indices into one subset per material and builds the
 * matching material list. Every failure sets *why and returns false, and out->mesh may already be
 * partly rewritten by then. tessarin_import_x_mesh exposes ImportXMesh under an unmangled name.
 */
#include "platform/render/x_mesh_import.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <utility>
#include <vector>

namespace platform::mesh {
namespace {
void CollectMeshes(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent,
                   std::vector<std::pair<const aiMesh*, aiMatrix4x4>>& out, int depth) {
  // Nodes deeper than kMaxXNesting are skipped silently, together with their children, rather than
  // refused.
  if (depth > kMaxXNesting) return;
  // Matching the vertex transform below (transform * point), parent * own applies the node's own
  // transform first and then its ancestors'.
  aiMatrix4x4 transform = parent * node->mTransformation;
  for (unsigned i = 0; i < node->mNumMeshes; ++i)
    if (node->mMeshes[i] < scene->mNumMeshes) out.emplace_back(scene->mMeshes[node->mMeshes[i]], transform);
  for (unsigned i = 0; i < node->mNumChildren; ++i) CollectMeshes(scene, node->mChildren[i], transform, out, depth + 1);
}

// Ambient is never set and stays zero, as does any colour the material lacks. Specular and
// emissive alpha are forced to 1.
d3d::D3DMATERIAL8 MaterialOf(const aiMaterial* m) {
  d3d::D3DMATERIAL8 out;
  aiColor4D c;
  if (m->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) out.Diffuse = {c.r, c.g, c.b, c.a};
  if (m->Get(AI_MATKEY_COLOR_SPECULAR, c) == AI_SUCCESS) out.Specular = {c.r, c.g, c.b, 1};
  if (m->Get(AI_MATKEY_COLOR_EMISSIVE, c) == AI_SUCCESS) out.Emissive = {c.r, c.g, c.b, 1};
  float power = 0;
  if (m->Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) out.Power = power;
  return out;
}
}  // namespace

bool ImportXMesh(const std::string& bytes, XMeshFile* out, std::string* why) {
  Assimp::Importer importer;
  // Assimp turns .x data right-handed unless told to convert back: with ConvertToLeftHanded the
  // file's own coordinates, winding and texture coordinates are kept,
  // and normals are never invented here (missing ones are computed by ComputeVertexNormals).
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), aiProcess_Triangulate | aiProcess_ConvertToLeftHanded | aiProcess_JoinIdenticalVertices, "x");
  if (scene == nullptr || scene->mRootNode == nullptr) {
    *why = importer.GetErrorString();
    return false;
  }
  // At least one material, so a scene with none still gets subset 0 and the default white material
  // below.
  const unsigned materialCount = std::max(1u, scene->mNumMaterials);
  std::vector<std::pair<const aiMesh*, aiMatrix4x4>> meshes;
  CollectMeshes(scene, scene->mRootNode, aiMatrix4x4(), meshes, 0);
  if (meshes.empty()) {
    *why = "no mesh";
    return false;
  }
  MeshData& data = out->mesh;
  data = MeshData{};
  // Both flags start true and are ANDed per mesh, so each ends true only when every mesh has that
  // data.
  data.hasNormals = data.hasTexCoords = true;
  std::vector<std::vector<uint32_t>> bySubset(materialCount);
  for (auto& [mesh, transform] : meshes) {
    if (mesh->mMaterialIndex >= materialCount) {
      *why = "material index outside the material list";
      return false;
    }
    data.hasNormals = data.hasNormals && mesh->HasNormals();
    data.hasTexCoords = data.hasTexCoords && mesh->HasTextureCoords(0);
    // Offsets this mesh's indices into the shared vertex list: after a 24-vertex mesh, this mesh's
    // index 0 becomes 24.
    const uint32_t base = uint32_t(data.vertices.size());
    // Normals take only the upper 3 x 3 part, so they are not translated. They are not
    // renormalised, so a scaling transform changes their length.
    aiMatrix3x3 rotation(transform);
    for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
      aiVector3D p = transform * mesh->mVertices[v];
      Vertex vertex{{p.x, p.y, p.z}, {0, 0, 0}, {0, 0}};
      if (mesh->HasNormals()) {
        aiVector3D n = rotation * mesh->mNormals[v];
        vertex.normal[0] = n.x, vertex.normal[1] = n.y, vertex.normal[2] = n.z;
      }
      if (mesh->HasTextureCoords(0)) {
        vertex.uv[0] = mesh->mTextureCoords[0][v].x;
        vertex.uv[1] = mesh->mTextureCoords[0][v].y;
      }
      data.vertices.push_back(vertex);
    }
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      if (face.mNumIndices != 3) continue;  // points and lines are not drawn
      for (unsigned k = 0; k < 3; ++k) {
        if (face.mIndices[k] >= mesh->mNumVertices) {
          *why = "face index outside the vertex list";
          return false;
        }
        bySubset[mesh->mMaterialIndex].push_back(base + face.mIndices[k]);
      }
    }
  }
  // Checked after the transforms, so an overflowing transform is caught too.
  for (const Vertex& v : data.vertices)
    for (float f : {v.position[0], v.position[1], v.position[2]})
      if (!std::isfinite(f)) {
        *why = "vertex position not finite";
        return false;
      }
  // One subset per material, including empty ones. Example: 6 indices for material 0 and 3 for
  // material 1 give {0, 6} and {6, 3}.
  for (auto& indices : bySubset) {
    data.subsets.push_back({uint32_t(data.indices.size()), uint32_t(indices.size())});
    data.indices.insert(data.indices.end(), indices.begin(), indices.end());
  }
  if (data.indices.empty()) {
    *why = "empty mesh";
    return false;
  }
  // materials and textureNames stay parallel, one entry per subset.
  out->materials = d3d::D3DXMaterialsBuffer{};
  for (unsigned i = 0; i < materialCount; ++i) {
    if (i < scene->mNumMaterials) {
      const aiMaterial* m = scene->mMaterials[i];
      out->materials.materials.push_back(MaterialOf(m));
      aiString texture;
      bool named = m->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS;
      out->materials.textureNames.push_back(named ? std::string(texture.C_Str()) : std::string());
    } else {
      out->materials.materials.push_back(d3d::D3DMATERIAL8{{1, 1, 1, 1}, {}, {}, {}, 0});
      out->materials.textureNames.emplace_back();
    }
  }
  return true;
}
}  // namespace platform::mesh

// bytes must not be null; it is dereferenced without a check.
extern "C" bool tessarin_import_x_mesh(const std::string* bytes, platform::mesh::XMeshFile* out, std::string* why) {
  return platform::mesh::ImportXMesh(*bytes, out, why);
}
