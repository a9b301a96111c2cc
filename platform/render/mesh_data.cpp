/*
 * Converts between a mesh's normal and texture-coordinate flags and device vertex-format bits;
 * positions are always in the format.
 */
#include "platform/render/mesh_data.h"

#include "platform/render/render_device.h"

namespace platform::mesh {
uint32_t VertexFormatOf(const MeshData& mesh) {
  return d3d::D3DFVF_XYZ | (mesh.hasNormals ? uint32_t(d3d::D3DFVF_NORMAL) : 0u) |
         (mesh.hasTexCoords ? uint32_t(d3d::D3DFVF_TEX1) : 0u);
}

// Only the two flags are set from the format; the vertices pass through as given.
MeshData InVertexFormat(MeshData mesh, uint32_t format) {
  mesh.hasNormals = (format & d3d::D3DFVF_NORMAL) != 0;
  mesh.hasTexCoords = (format & d3d::D3DFVF_TEX1) != 0;
  return mesh;
}
}  // namespace platform::mesh
