// Fixed-function style drawing on OpenGL 2.1 (compatibility profile): the device's
// transforms, render states, one point light, material and texture, turned into a
// GLSL program. Assumes the caller has made the right context current.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/render/mesh_data.h"
#include "platform/render/render_device.h"

namespace platform::gl {
class MipLevelCache;
class ProgramBinaryCache;

using mesh::MeshData;
using mesh::Vertex;

// GL objects of one mesh, uploaded once, with the sphere that bounds the mesh.
struct MeshBuffers {
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
  uint64_t uploadedVersion = 0;
  float boundCentre[3] = {0, 0, 0};
  float boundRadius = 0;
};

class Renderer {
 public:
  // Compiles the programs, or loads them from the cache's binaries when it is given and holds
  // them; false (with a reason) when the context cannot run them.
  bool Initialise(std::string* why, const ProgramBinaryCache* cache = nullptr);
  // Initialise compiled a program and kept its binary: a renderer made now would load it.
  bool KeptCompiledPrograms() const { return keptCompiledPrograms_; }
  void Release();

  void SetViewportSize(int width, int height);
  void Clear(uint32_t flags, d3d::D3DCOLOR color, float z);
  void SetTransform(d3d::D3DTRANSFORMSTATETYPE state, const d3d::D3DMATRIX& m);
  d3d::D3DMATRIX Transform(d3d::D3DTRANSFORMSTATETYPE state) const;
  bool SetRenderState(d3d::D3DRENDERSTATETYPE state, uint32_t value);
  void SetLight(const d3d::D3DLIGHT8& light) { light_ = light; }
  void EnableLight(bool on) { lightEnabled_ = on; }
  void SetMaterial(const d3d::D3DMATERIAL8& m) { material_ = m; }
  void SetTexture(uint32_t glTexture) { texture_ = glTexture; }

  void DrawSubset(const MeshData& mesh, MeshBuffers& buffers, uint64_t version, uint32_t subset);
  // When on, a draw that can only sample a texture's base level hides its other levels, which
  // saves a software rasteriser the per-pixel level choice; the pixels are the same.
  void SetMipLevelShortcut(bool on) { mipLevelShortcut_ = on; }
  uint64_t BaseLevelOnlyDraws() const { return baseLevelOnlyDraws_; }  // draws that took the shortcut
  // A picture drawn 1:1 at a pixel position of the viewport, alpha blended, no depth test.
  void DrawScreenImage(uint32_t glTexture, int x, int y, int width, int height);

  // How a picture's pixels lie in memory.
  enum class PixelLayout {
    kRgbaBytes,  // the bytes R, G, B, A
    kArgbWords,  // 32-bit words 0xAARRGGBB in the machine's byte order, as QImage's (A)RGB32
  };
  // Uploads pixels (rows top first), with a full mipmap chain when asked: the driver's own
  // levels, taken from the cache when it holds them for this picture, else generated (and kept).
  static uint32_t CreateTexture(const uint8_t* pixels, int width, int height, bool mipmaps,
                                PixelLayout layout = PixelLayout::kRgbaBytes, const MipLevelCache* cache = nullptr);
  static void DeleteTexture(uint32_t texture);
  static void DeleteBuffers(MeshBuffers& buffers);

 private:
  void ApplyStateForDraw();
  // Hides the bound texture's levels above the base for this draw when it cannot reach them.
  void ChooseTextureLevels(const MeshData& mesh, const MeshData::Subset& subset);
  // True when the mesh, placed by the world matrix, lies wholly outside the view frustum:
  // drawing it could not change a pixel.
  bool OutsideView(const MeshBuffers& buffers) const;
  // Uniform locations, looked up once per program and name (names are string literals).
  int32_t Loc(uint32_t program, const char* name);
  std::map<std::pair<uint32_t, const char*>, int32_t> locations_;

  uint32_t program_ = 0;
  uint32_t screenProgram_ = 0;
  int width_ = 0, height_ = 0;
  d3d::D3DMATRIX world_, view_, projection_;
  d3d::D3DLIGHT8 light_;
  bool lightEnabled_ = false;
  d3d::D3DMATERIAL8 material_;
  uint32_t texture_ = 0;
  uint32_t lighting_ = 1, ambient_ = 0, zEnable_ = 1, cullMode_ = d3d::D3DCULL_CCW;
  uint32_t shadeMode_ = d3d::D3DSHADE_GOURAUD, blendEnable_ = 0;
  uint32_t srcBlend_ = d3d::D3DBLEND_ONE, destBlend_ = d3d::D3DBLEND_ZERO;
  uint32_t whiteTexture_ = 0;
  uint32_t quadBuffer_ = 0;
  bool mipLevelShortcut_ = false;
  bool keptCompiledPrograms_ = false;
  uint64_t baseLevelOnlyDraws_ = 0;
};
}  // namespace platform::gl
