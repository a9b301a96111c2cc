// The rendering interface the scene draws through: a device with transforms, render
// states, one light, materials and textures; meshes drawn by subset; textures and
// meshes loaded from files; fonts drawing one line of text. Every call returns a
// status, negative on failure. Implemented on OpenGL (gl_device), and by a recording
// double in the tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_math.h"
#include "platform/render/render_types.h"

namespace d3d {
inline bool FAILED(HRESULT hr) {
  return hr < 0;
}
constexpr HRESULT E_FAIL = int32_t(0x80004005U);
constexpr HRESULT D3DERR_NOTAVAILABLE = int32_t(0x8876086AU);
constexpr HRESULT D3DXERR_INVALIDDATA = int32_t(0x88760B59U);

enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_SHADEMODE = 9,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
};
enum D3DTRANSFORMSTATETYPE : uint32_t { D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_WORLD = 256 };
enum : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum : uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum : uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
};
enum : uint32_t { D3DCLEAR_TARGET = 1, D3DCLEAR_ZBUFFER = 2 };
enum : uint32_t { D3DFVF_XYZ = 0x002, D3DFVF_NORMAL = 0x010, D3DFVF_TEX1 = 0x100 };
constexpr uint32_t kFvfPositionNormalTex1 = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;  // 0x112
constexpr uint32_t D3DXMESH_MANAGED = 0x220;
constexpr uint32_t D3DPOOL_MANAGED = 1;
constexpr uint32_t D3DX_FILTER_LINEAR = 3;
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFU;

class Direct3DDevice8;

class Direct3DTexture8 {
 public:
  virtual ~Direct3DTexture8() = default;
};

class D3DXMesh {
 public:
  virtual ~D3DXMesh() = default;
  virtual HRESULT DrawSubset(uint32_t subset) = 0;
  virtual uint32_t GetFVF() const = 0;
  virtual HRESULT CloneMeshFVF(uint32_t options, uint32_t fvf, Direct3DDevice8* device,
                               std::shared_ptr<D3DXMesh>* out) = 0;
};

class D3DXFont {
 public:
  virtual ~D3DXFont() = default;
};

// What the window system's font handle stands for.
struct FontHandle {
  std::string face;
  float points = 0;
  bool bold = false;
};

// The material list a mesh file brings: materials and the texture names they use.
struct D3DXMaterialsBuffer {
  std::vector<D3DMATERIAL8> materials;
  std::vector<std::string> textureNames;
};

class Direct3DDevice8 {
 public:
  virtual ~Direct3DDevice8() = default;
  virtual HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, D3DCOLOR color, float z,
                        uint32_t stencil) = 0;
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Present() = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) = 0;
  virtual HRESULT SetLight(uint32_t index, const D3DLIGHT8& light) = 0;
  virtual HRESULT LightEnable(uint32_t index, bool enable) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL8& material) = 0;
  virtual HRESULT SetTexture(uint32_t stage, Direct3DTexture8* texture) = 0;
};

// The utility library: loading textures, meshes and fonts, drawing text.
class D3DX8 {
 public:
  virtual ~D3DX8() = default;
  virtual HRESULT CreateTextureFromFile(Direct3DDevice8* device, const std::string& path,
                                        std::shared_ptr<Direct3DTexture8>* out) = 0;
  virtual HRESULT CreateTextureFromFileEx(Direct3DDevice8* device, const std::string& path,
                                          uint32_t width, uint32_t height, uint32_t mipLevels,
                                          uint32_t usage, uint32_t format, uint32_t pool,
                                          uint32_t filter, uint32_t mipFilter, D3DCOLOR colorKey,
                                          std::shared_ptr<Direct3DTexture8>* out) = 0;
  virtual HRESULT LoadMeshFromX(const std::string& path, uint32_t options, Direct3DDevice8* device,
                                D3DXMaterialsBuffer* materials, uint32_t* materialCount,
                                std::shared_ptr<D3DXMesh>* out) = 0;
  // D3DXLoadMeshFromXInMemory: the same from a .x file's bytes.
  virtual HRESULT LoadMeshFromXInMemory(const uint8_t* bytes, size_t size, uint32_t options, Direct3DDevice8* device,
                                        D3DXMaterialsBuffer* materials, uint32_t* materialCount,
                                        std::shared_ptr<D3DXMesh>* out) = 0;
  virtual HRESULT ComputeNormals(D3DXMesh* mesh) = 0;
  virtual HRESULT CreateFont(Direct3DDevice8* device, const FontHandle& font,
                             std::shared_ptr<D3DXFont>* out) = 0;
  virtual HRESULT DrawText(D3DXFont* font, D3DCOLOR color, const std::string& text, const RECT& rect,
                           uint32_t format) = 0;

  // Entries of a materials buffer.
  static D3DMATERIAL8 BufferGetMaterial(const D3DXMaterialsBuffer& buffer, uint32_t i) {
    return i < buffer.materials.size() ? buffer.materials[i] : D3DMATERIAL8{};
  }
  static std::string BufferGetTextureName(const D3DXMaterialsBuffer& buffer, uint32_t i) {
    return i < buffer.textureNames.size() ? buffer.textureNames[i] : std::string();
  }
};
}  // namespace d3d
