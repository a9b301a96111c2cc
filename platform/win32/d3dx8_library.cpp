/*
 * Implements the D3DX utility library over the Direct3D 8 device: textures from picture files, .x
 * meshes drawn from buffers, and one-line text drawn by the system font. Entries that take a
 * device cast it to D3D8Device and answer D3DERR_INVALIDCALL for any other. Textures pass through
 * one TextureFiles, which decodes a file, makes it opaque, fits it to the device's size rules and
 * writes a box-filtered mip chain, sharing the result while any holder keeps it alive. Meshes keep
 * their data in memory and upload it lazily at the first draw after a change. Fonts render text
 * with GDI into a cached alpha texture and blend it over the frame, restoring the device's states
 * afterwards; both meshes and fonts check the device's alive flag before drawing.
 */
#include "platform/win32/d3dx8_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "platform/desktop/picture_storage.h"
#include "platform/render/bitmap_reader.h"
#include "platform/render/x_mesh_file.h"
#include "platform/system/debug_log.h"
#include "platform/system/whole_file.h"
#include "platform/win32/d3d8_api.h"

#define STB_IMAGE_RESIZE_IMPLEMENTATION
// Upsampling, such as a small picture stretched to powers of two, uses the triangle filter instead
// of the library's default.
#define STBIR_DEFAULT_FILTER_UPSAMPLE STBIR_FILTER_TRIANGLE
#include <stb_image_resize.h>

namespace platform::win32 {
namespace {
// Null for a null device or any device that is not a D3D8Device; callers turn that into an invalid
// call.
D3D8Device* AsD3D8(d3d::Direct3DDevice8* device) {
  return dynamic_cast<D3D8Device*>(device);
}

// Smallest power of two not below n: 1 for 0 or 1, 256 for 200, 256 for 256.
uint32_t PowerOfTwoAtLeast(uint32_t n) {
  uint32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Counts levels down to 1x1, the first included: 256x64 goes 128x32, 64x16, 32x8, 16x4, 8x2, 4x1,
// 2x1, 1x1, giving 9; a side that reaches 1 stays there.
uint32_t MipLevelCount(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

// Pixels of one level, 0xAARRGGBB words, rows top first.
struct Level {
  uint32_t width = 0, height = 0;
  // width * height words; row y starts at word y * width.
  std::vector<uint32_t> argb;
};

// The next smaller level: each pixel the average of the (up to) four it covers.
Level HalfOf(const Level& l) {
  // Odd sizes round down and never fall below 1: 5x1 halves to 2x1, 1x1 stays 1x1.
  Level half{std::max(1u, l.width / 2), std::max(1u, l.height / 2), {}};
  half.argb.resize(size_t(half.width) * half.height);
  for (uint32_t y = 0; y < half.height; ++y)
    for (uint32_t x = 0; x < half.width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0}, count = 0;
      for (uint32_t dy = 0; dy < 2; ++dy)
        for (uint32_t dx = 0; dx < 2; ++dx) {
          // Clamping to the last column or row makes a side of 1 read its one pixel twice instead
          // of reading past the row.
          const uint32_t sx = std::min(l.width - 1, 2 * x + dx), sy = std::min(l.height - 1, 2 * y + dy);
          const uint32_t p = l.argb[size_t(sy) * l.width + sx];
          // The four bytes (blue, green, red, alpha from low to high) are summed apart, so one
          // channel never carries into the next.
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
          ++count;
        }
      uint32_t out = 0;
      // Rounded mean per channel: sums of 10, 11, 11 and 11 give (43 + 2) / 4 = 11.
      for (int c = 0; c < 4; ++c) out |= ((sum[c] + count / 2) / count) << (8 * c);
      half.argb[size_t(y) * half.width + x] = out;
    }
  return half;
}

// The picture stretched to the size (a triangle filter, as the library's linear filter).
Level Stretched(const Level& l, uint32_t width, uint32_t height) {
  // A picture already of the wanted size is returned as it is, without resampling.
  if (l.width == width && l.height == height) return l;
  Level out{width, height, std::vector<uint32_t>(size_t(width) * height)};
  // Each word is read as four bytes filtered alike, so the order of the channels in the word does
  // not matter; a stride of 0 means tightly packed rows.
  stbir_resize_uint8(reinterpret_cast<const unsigned char*>(l.argb.data()), int(l.width), int(l.height), 0,
                     reinterpret_cast<unsigned char*>(out.argb.data()), int(width), int(height), 0, 4);
  return out;
}

// Copies row by row because the locked pitch can exceed width * 4; the level must have the size of
// mip level index, which MakeTexture's halving keeps true.
bool WriteLevel(IDirect3DTexture8* texture, UINT index, const Level& level) {
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(index, &locked, nullptr, 0))) return false;
  for (uint32_t y = 0; y < level.height; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), &level.argb[size_t(y) * level.width],
                size_t(level.width) * 4);
  texture->UnlockRect(index);
  return true;
}

// A texture of the picture with every mip level below it; nothing when the device refuses it.
ComPtr<IDirect3DTexture8> MakeTexture(IDirect3DDevice8* device, Level picture, D3DFORMAT format) {
  // The size follows the device: rounded up to powers of two only where the caps demand it, then
  // cut to any nonzero maximum. A 300x200 picture on a power-of-two device becomes 512x256, or
  // 256x256 under a limit of 256.
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  uint32_t width = picture.width, height = picture.height;
  if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0) {
    width = PowerOfTwoAtLeast(width);
    height = PowerOfTwoAtLeast(height);
  }
  if (caps.MaxTextureWidth > 0) width = std::min<uint32_t>(width, caps.MaxTextureWidth);
  if (caps.MaxTextureHeight > 0) height = std::min<uint32_t>(height, caps.MaxTextureHeight);
  // The picture is stretched once, for the top level; the smaller levels come from halving that,
  // not from the original.
  Level level = Stretched(picture, width, height);
  const uint32_t levels = MipLevelCount(width, height);
  ComPtr<IDirect3DTexture8> texture;
  // Managed pool, so the runtime keeps the contents and restores them itself; the level count asks
  // for the whole chain.
  if (FAILED(device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, texture.out()))) return {};
  for (uint32_t i = 0; i < levels; ++i) {
    if (!WriteLevel(texture.get(), i, level)) return {};
    // Halved after each write and not after the last, so level i always has the size of mip level
    // i.
    if (i + 1 < levels) level = HalfOf(level);
  }
  return texture;
}

// The file's identity as far as its contents go: a file written again is a new picture.
using FileKey = std::tuple<std::string, uint64_t, uint64_t>;
// Path, size and last-write time together: a file rewritten with another size or time misses the
// cache. None when the attributes cannot be read; the texture is then loaded but never shared.
std::optional<FileKey> KeyOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FileKey{path, uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
                 uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime};
}

class TextureFiles {
 public:
  // The map holds only weak references, so a texture is reused only while some wrapper from the
  // same unchanged file still holds it; once every holder lets go, the file is decoded again. Each
  // call hands out a new wrapper around the shared texture.
  HRESULT Load(d3d::Direct3DDevice8* device, const std::string& path, std::shared_ptr<d3d::Direct3DTexture8>* out) {
    D3D8Device* d3d8 = AsD3D8(device);
    if (d3d8 == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
    const std::optional<FileKey> key = KeyOf(path);
    if (key) {
      auto it = shared_.find(*key);
      if (it != shared_.end())
        if (std::shared_ptr<SharedTexture> shared = it->second.lock()) {
          *out = std::make_shared<D3D8Texture>(shared);
          return D3D_OK;
        }
    }
    // Any failure to read or decode the file, or a picture with no pixels, is logged and reported
    // as invalid data.
    const std::optional<std::string> bytes = ReadRegularFile(path, kLargestTextureFile).bytes;
    std::optional<platform::Pixels> picture;
    if (bytes) picture = platform::DecodeBitmapFile({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    if (!picture || picture->empty()) {
      platform::DebugSkip("texture", "cannot read or decode " + path);
      return d3d::D3DXERR_INVALIDDATA;
    }
    Level level{uint32_t(picture->width), uint32_t(picture->height), std::move(picture->argb)};
    for (uint32_t& p : level.argb) p |= 0xFF000000u;  // the pictures are opaque: X8R8G8B8
    auto shared = std::make_shared<SharedTexture>();
    shared->texture = MakeTexture(d3d8->device(), std::move(level), D3DFMT_X8R8G8B8);
    if (!shared->texture) {
      platform::DebugSkip("texture", "the device refused a texture for " + path);
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    // A dead entry under the same key is overwritten here; dead entries under other keys stay in
    // the map.
    if (key) shared_[*key] = shared;
    *out = std::make_shared<D3D8Texture>(shared);
    return D3D_OK;
  }

 private:
  std::map<FileKey, std::weak_ptr<SharedTexture>> shared_;
};

// Keeps the mesh data in memory alongside device buffers built from it; version_ counts changes to
// the data and uploaded_ records the version the buffers hold, so the buffers are rebuilt at the
// next draw after a change.
class D3D8Mesh : public d3d::D3DXMesh {
 public:
  // The flag shared with the device is checked before every draw; device_ is used only while it is
  // true.
  D3D8Mesh(D3D8Device* device, mesh::MeshData data) : device_(device), alive_(device->alive()), data_(std::move(data)) {}

  d3d::HRESULT DrawSubset(uint32_t subset) override {
    if (!*alive_) return D3DERR_INVALIDCALL;
    // A subset out of range, or one with no indices, draws nothing and succeeds.
    if (subset >= data_.subsets.size() || data_.subsets[subset].indexCount == 0) return D3D_OK;  // nothing to draw
    if (uploaded_ != version_ && !Upload()) return D3DERR_OUTOFVIDEOMEMORY;
    IDirect3DDevice8* d = device_->device();
    const mesh::MeshData::Subset& s = data_.subsets[subset];
    // Each step runs only if the one before succeeded; the first failure is what is returned.
    HRESULT hr = d->SetVertexShader(kFvf);
    if (SUCCEEDED(hr)) hr = d->SetStreamSource(0, vertices_.get(), sizeof(mesh::Vertex));
    if (SUCCEEDED(hr)) hr = d->SetIndices(indices_.get(), 0);
    if (SUCCEEDED(hr))
      hr = d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, UINT(data_.vertices.size()), s.firstIndex, s.indexCount / 3);
    return hr;
  }

  // Reports the format of the data as held, which can differ from kFvf used for drawing.
  uint32_t GetFVF() const override { return mesh::VertexFormatOf(data_); }

  // A new mesh on the given device with its data converted to fvf; the options argument is
  // ignored, and the new mesh uploads at its own first draw.
  d3d::HRESULT CloneMeshFVF(uint32_t, uint32_t fvf, d3d::Direct3DDevice8* device,
                            std::shared_ptr<d3d::D3DXMesh>* out) override {
    D3D8Device* d3d8 = AsD3D8(device);
    if (d3d8 == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
    *out = std::make_shared<D3D8Mesh>(d3d8, mesh::InVertexFormat(data_, fvf));
    return D3D_OK;
  }

  // Raising the version makes the next DrawSubset upload the new normals.
  void ComputeNormals() {
    mesh::ComputeVertexNormals(data_);
    ++version_;
  }

 private:
  // The vertices always carry a normal and a pair of coordinates (zero where the file had
  // none), so one vertex format draws every mesh.
  static constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

  // Both buffers are built before the held ones are replaced, so a failure keeps the old buffers
  // and the old uploaded_, and the next draw tries again.
  bool Upload() {
    IDirect3DDevice8* d = device_->device();
    const UINT vertexBytes = UINT(data_.vertices.size() * sizeof(mesh::Vertex));
    ComPtr<IDirect3DVertexBuffer8> vertices;
    BYTE* target = nullptr;
    if (FAILED(d->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_MANAGED, vertices.out())) ||
        FAILED(vertices->Lock(0, 0, &target, 0)))
      return false;
    // Vertices are copied byte for byte, so mesh::Vertex's layout must be that of kFvf: position,
    // normal, one coordinate pair.
    std::memcpy(target, data_.vertices.data(), vertexBytes);
    vertices->Unlock();
    // 16-bit indices where they reach every vertex: every device has them.
    const bool small = data_.vertices.size() <= 0xFFFF;
    // Two bytes per index up to 65535 vertices, four above: a mesh of 70000 vertices takes
    // D3DFMT_INDEX32.
    const UINT indexBytes = UINT(data_.indices.size() * (small ? 2 : 4));
    ComPtr<IDirect3DIndexBuffer8> indices;
    if (FAILED(d->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, small ? D3DFMT_INDEX16 : D3DFMT_INDEX32,
                                    D3DPOOL_MANAGED, indices.out())) ||
        FAILED(indices->Lock(0, 0, &target, 0)))
      return false;
    if (small) {
      auto* out = reinterpret_cast<uint16_t*>(target);
      for (size_t i = 0; i < data_.indices.size(); ++i) out[i] = uint16_t(data_.indices[i]);
    } else {
      std::memcpy(target, data_.indices.data(), indexBytes);
    }
    indices->Unlock();
    vertices_ = vertices;
    indices_ = indices;
    uploaded_ = version_;
    return true;
  }

  D3D8Device* device_;
  std::shared_ptr<bool> alive_;
  mesh::MeshData data_;
  ComPtr<IDirect3DVertexBuffer8> vertices_;
  ComPtr<IDirect3DIndexBuffer8> indices_;
  // version_ starts ahead of uploaded_, so a new mesh always uploads at its first draw.
  uint64_t version_ = 1, uploaded_ = 0;
};

// One line of text drawn by the system's font into a texture: white on black gives the
// coverage, which becomes the alpha of the text's colour.
class D3D8Font : public d3d::D3DXFont {
 public:
  // A negative height asks the system for the character height, not the cell height; 12 points at
  // density 1.25 gives 12 * 96 / 72 * 1.25 = 20, so -20, and never less than one pixel.
  D3D8Font(D3D8Device* device, const d3d::FontHandle& handle) : device_(device), alive_(device->alive()) {
    LOGFONTW f{};
    // Points at the screen's density: 96 pixels per inch times the density the desktop sets.
    f.lfHeight = -std::max(1L, std::lround(handle.points * 96.0 / 72.0 * device->Density()));
    f.lfWeight = handle.bold ? FW_BOLD : FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfQuality = ANTIALIASED_QUALITY;  // grey levels, no colour fringes to turn into alpha
    const std::wstring face = Wide(handle.face);
    // The face name is cut to LF_FACESIZE - 1 characters; the zeroed structure supplies the
    // terminator.
    wcsncpy(f.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    // A null font makes every later Draw answer D3DERR_INVALIDCALL.
    font_ = CreateFontIndirectW(&f);
  }
  ~D3D8Font() override {
    if (font_) DeleteObject(font_);
  }

  // An empty rectangle or empty text draws nothing and succeeds; the rectangle gives the texture
  // its size, not only its place, which is how the text is clipped.
  HRESULT Draw(d3d::D3DCOLOR colour, const std::string& text, const d3d::RECT& rect) {
    if (!*alive_ || font_ == nullptr) return D3DERR_INVALIDCALL;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0 || text.empty()) return D3D_OK;
    IDirect3DTexture8* texture = Rendered(text, colour, w, h);
    if (texture == nullptr) return D3DERR_OUTOFVIDEOMEMORY;
    return DrawOverFrame(texture, float(rect.left), float(rect.top));
  }

 private:
  // The text's texture, made once per text, colour and size.
  IDirect3DTexture8* Rendered(const std::string& text, d3d::D3DCOLOR colour, int w, int h) {
    auto key = std::make_tuple(text, colour, w, h);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second.get();
    // Past 256 entries the whole cache is dropped at once, not only the oldest.
    if (cache_.size() > 256) cache_.clear();
    std::optional<Level> coverage = Coverage(text, w, h);
    if (!coverage) return nullptr;
    Level level = *std::move(coverage);
    const uint32_t alpha = colour >> 24, rgb = colour & 0xFFFFFF;
    // Coverage times the colour's alpha, rounded, becomes the alpha, and every pixel carries the
    // colour's RGB: under alpha 128, coverage 255 gives (32640 + 127) / 255 = 128 and coverage 128
    // gives (16384 + 127) / 255 = 64.
    for (uint32_t& p : level.argb) p = ((p & 0xFF) * alpha + 127) / 255 << 24 | rgb;
    ComPtr<IDirect3DTexture8> texture = MakeUnfilteredTexture(level);
    if (!texture) return nullptr;
    return cache_.emplace(key, texture).first->second.get();
  }

  // The text's coverage (0..255 in the low byte), clipped to w x h, left and top aligned.
  std::optional<Level> Coverage(const std::string& text, int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // rows top first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    // Without a DC or a bitmap the result is empty, and Rendered returns null.
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    std::optional<Level> out;
    if (bitmap != nullptr) {
      HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
      HGDIOBJ oldFont = SelectObject(dc, font_);
      // Black everywhere first, so any pixel the text leaves untouched has coverage 0.
      std::memset(bits, 0, size_t(w) * size_t(h) * 4);
      SetTextColor(dc, RGB(255, 255, 255));
      // TRANSPARENT leaves the black background as it is; only the glyphs write pixels.
      SetBkMode(dc, TRANSPARENT);
      RECT r{0, 0, w, h};
      const std::wstring wide = Wide(text);
      // DT_NOPREFIX draws & as it stands, DT_SINGLELINE keeps it to one line, and the drawing is
      // clipped to r.
      DrawTextW(dc, wide.c_str(), int(wide.size()), &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
      // GDI can batch drawing; flushing makes the bits complete before they are read directly.
      GdiFlush();
      Level level{uint32_t(w), uint32_t(h), std::vector<uint32_t>(size_t(w) * size_t(h))};
      const auto* pixels = static_cast<const uint32_t*>(bits);
      for (size_t i = 0; i < level.argb.size(); ++i) {
        const uint32_t p = pixels[i];
        // The largest of the three colour bytes becomes the coverage in the low byte; the other
        // bytes of the word stay zero.
        level.argb[i] = std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF});
      }
      out = std::move(level);
      // The old objects go back into the DC before the bitmap is deleted, since GDI does not
      // delete a bitmap still selected.
      SelectObject(dc, oldFont);
      SelectObject(dc, oldBitmap);
      DeleteObject(bitmap);
    }
    if (dc) DeleteDC(dc);
    return out;
  }

  // One level, at the texture's top left (a texture of powers of two may be larger).
  ComPtr<IDirect3DTexture8> MakeUnfilteredTexture(const Level& level) {
    // Sizes grow to powers of two only if the device requires it; the pixels past the text are
    // written as zero, fully transparent, so the padding never shows.
    IDirect3DDevice8* d = device_->device();
    D3DCAPS8 caps{};
    d->GetDeviceCaps(&caps);
    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    const uint32_t width = pow2 ? PowerOfTwoAtLeast(level.width) : level.width;
    const uint32_t height = pow2 ? PowerOfTwoAtLeast(level.height) : level.height;
    ComPtr<IDirect3DTexture8> texture;
    // One level and no mip chain, since the texture is drawn 1:1; A8R8G8B8 carries the alpha
    // Rendered computed.
    if (FAILED(d->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.out()))) return {};
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return {};
    for (uint32_t y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch));
      for (uint32_t x = 0; x < width; ++x)
        row[x] = x < level.width && y < level.height ? level.argb[size_t(y) * level.width + x] : 0;
    }
    texture->UnlockRect(0);
    return texture;
  }

  // The whole texture at a pixel position of the frame, 1:1, alpha blended, without depth,
  // light or culling; the device's own states are put back afterwards. Past the text the
  // texture is clear, so the text is clipped where it was made.
  //
  // The quad is one square in a buffer made once, placed by the transforms: vertices from
  // the program's memory, or a buffer written every time, would make the device keep a
  // second store for such uploads (64 MB under Wine).
  HRESULT DrawOverFrame(IDirect3DTexture8* texture, float x, float y) {
    IDirect3DDevice8* d = device_->device();
    // The square is made at the first draw and kept; after a failure it is attempted again at the
    // next draw.
    if (!square_ && !MakeSquare()) return D3DERR_OUTOFVIDEOMEMORY;
    D3DSURFACE_DESC size{};
    // The quad is scaled to the whole texture, padding included, so texels stay 1:1 with pixels.
    texture->GetLevelDesc(0, &size);
    D3DVIEWPORT8 viewport{};
    d->GetViewport(&viewport);
    // A viewport of zero size draws nothing, which also keeps PixelsToClip from dividing by zero.
    if (viewport.Width == 0 || viewport.Height == 0) return D3D_OK;
    struct SavedState {
      D3DRENDERSTATETYPE state;
      DWORD value;
    } saved[] = {{D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                 {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}, {D3DRS_ZENABLE, D3DZB_FALSE},
                 {D3DRS_LIGHTING, FALSE}, {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_FOGENABLE, FALSE}};
    // Each entry starts with the value to set; the loop sets it and stores the old value in its
    // place, so the loop at the end restores them.
    for (SavedState& s : saved) {
      DWORD old = 0;
      d->GetRenderState(s.state, &old);
      d->SetRenderState(s.state, s.value);
      s.value = old;
    }
    // Stage 0's operations and first arguments, the shader, texture, stream and the three
    // transforms are saved, since the draw below changes each of them.
    DWORD colourOp = 0, alphaOp = 0, colourArg = 0, alphaArg = 0, shader = 0;
    d->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
    d->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
    d->GetTextureStageState(0, D3DTSS_COLORARG1, &colourArg);
    d->GetTextureStageState(0, D3DTSS_ALPHAARG1, &alphaArg);
    d->GetVertexShader(&shader);
    ComPtr<IDirect3DBaseTexture8> oldTexture;
    d->GetTexture(0, oldTexture.out());
    ComPtr<IDirect3DVertexBuffer8> oldStream;
    UINT oldStride = 0;
    d->GetStreamSource(0, oldStream.out(), &oldStride);
    D3DMATRIX oldWorld{}, oldView{}, oldProjection{};
    d->GetTransform(D3DTS_WORLD, &oldWorld);
    d->GetTransform(D3DTS_VIEW, &oldView);
    d->GetTransform(D3DTS_PROJECTION, &oldProjection);

    // The texel's colour and alpha pass unchanged; with blending on, that alpha lays the text over
    // the frame.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d->SetTexture(0, texture);
    // Pixel centres lie on whole numbers: half a pixel back puts texel onto pixel.
    const D3DMATRIX world = Placement(x - 0.5f - float(viewport.X), y - 0.5f - float(viewport.Y), float(size.Width),
                                      float(size.Height));
    // World carries the placement and projection the pixel mapping, so the view is the identity.
    const D3DMATRIX identity = Placement(0, 0, 1, 1);
    // For text at (10, 20) in a viewport at the origin with a 64x16 texture, the square spans
    // pixels 9.5 to 73.5 across and 19.5 to 35.5 down.
    const D3DMATRIX pixels = PixelsToClip(float(viewport.Width), float(viewport.Height));
    d->SetTransform(D3DTS_WORLD, &world);
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_PROJECTION, &pixels);
    d->SetVertexShader(kSquareFvf);
    d->SetStreamSource(0, square_.get(), sizeof(SquareVertex));
    // Two triangles of the strip cover the unit square; their result is returned only after every
    // state is put back.
    const HRESULT hr = d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);

    // Restored whatever the draw returned, in the reverse order of saving.
    d->SetStreamSource(0, oldStream.get(), oldStride);
    d->SetTransform(D3DTS_WORLD, &oldWorld);
    d->SetTransform(D3DTS_VIEW, &oldView);
    d->SetTransform(D3DTS_PROJECTION, &oldProjection);
    d->SetTexture(0, oldTexture.get());
    d->SetVertexShader(shader);
    d->SetTextureStageState(0, D3DTSS_COLOROP, colourOp);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, colourArg);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg);
    for (const SavedState& s : saved) d->SetRenderState(s.state, s.value);
    return hr;
  }

  // A position and one coordinate pair, as kSquareFvf declares.
  struct SquareVertex {
    float x, y, z, u, v;
  };
  static constexpr DWORD kSquareFvf = D3DFVF_XYZ | D3DFVF_TEX1;

  bool MakeSquare() {
    // Corners in strip order, top left, top right, bottom left, bottom right, with texture
    // coordinates equal to positions; z 0.5 falls inside the depth range the projection passes
    // through.
    const SquareVertex square[4] = {{0, 0, 0.5f, 0, 0}, {1, 0, 0.5f, 1, 0}, {0, 1, 0.5f, 0, 1}, {1, 1, 0.5f, 1, 1}};
    BYTE* to = nullptr;
    if (FAILED(device_->device()->CreateVertexBuffer(sizeof square, D3DUSAGE_WRITEONLY, kSquareFvf, D3DPOOL_MANAGED,
                                                     square_.out())) ||
        FAILED(square_->Lock(0, 0, &to, 0))) {
      // Emptied so that a buffer created but not locked is not kept as the square; the next draw
      // builds it again.
      square_ = {};
      return false;
    }
    std::memcpy(to, square, sizeof square);
    square_->Unlock();
    return true;
  }

  // The unit square scaled to w x h pixels with its corner at (x, y).
  static D3DMATRIX Placement(float x, float y, float w, float h) {
    // With Direct3D's row vectors, x' = x * w + x; Placement(9.5, 19.5, 64, 16) sends corner (1,
    // 1) to (73.5, 35.5).
    D3DMATRIX m{};
    m._11 = w, m._22 = h, m._33 = 1, m._44 = 1;
    m._41 = x, m._42 = y;
    return m;
  }

  // Pixels of a viewport, y down, to clip space, y up.
  static D3DMATRIX PixelsToClip(float width, float height) {
    D3DMATRIX m{};
    // x' = 2x / width - 1 and y' = 1 - 2y / height: in an 800x600 viewport pixel (0, 0) goes to
    // (-1, 1) and (800, 600) to (1, -1); z passes through.
    m._11 = 2 / width, m._22 = -2 / height, m._33 = 1, m._44 = 1;
    m._41 = -1, m._42 = 1;
    return m;
  }

  D3D8Device* device_;
  std::shared_ptr<bool> alive_;
  ComPtr<IDirect3DVertexBuffer8> square_;
  HFONT font_ = nullptr;
  // Keyed by text, colour and the rectangle's width and height, so the same text drawn at another
  // position reuses its texture.
  std::map<std::tuple<std::string, d3d::D3DCOLOR, int, int>, ComPtr<IDirect3DTexture8>> cache_;
};

// Forwards the D3DX calls to the helpers above; both texture loaders share one TextureFiles, so
// textures from either are shared.
class D3DX8Library : public d3d::D3DX8 {
 public:
  d3d::HRESULT CreateTextureFromFile(d3d::Direct3DDevice8* device, const std::string& path,
                                     std::shared_ptr<d3d::Direct3DTexture8>* out) override {
    return textures_.Load(device, path, out);
  }
  // The extra arguments are ignored; the file loads exactly as in CreateTextureFromFile.
  d3d::HRESULT CreateTextureFromFileEx(d3d::Direct3DDevice8* device, const std::string& path, uint32_t, uint32_t,
                                       uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, d3d::D3DCOLOR,
                                       std::shared_ptr<d3d::Direct3DTexture8>* out) override {
    return textures_.Load(device, path, out);
  }
  d3d::HRESULT LoadMeshFromX(const std::string& path, uint32_t, d3d::Direct3DDevice8* device,
                             d3d::D3DXMaterialsBuffer* materials, uint32_t* materialCount,
                             std::shared_ptr<d3d::D3DXMesh>* out) override {
    mesh::XMeshFile file;
    std::string why;
    // A file that fails the reader is logged with the reader's reason and reported as invalid
    // data, before the device is looked at.
    if (!mesh::LoadXMeshFile(path, &file, &why)) {
      platform::DebugSkip("mesh", path + ": " + why);
      return d3d::D3DXERR_INVALIDDATA;
    }
    return MeshOf(std::move(file), device, materials, materialCount, out);
  }
  d3d::HRESULT LoadMeshFromXInMemory(const uint8_t* bytes, size_t size, uint32_t, d3d::Direct3DDevice8* device,
                                     d3d::D3DXMaterialsBuffer* materials, uint32_t* materialCount,
                                     std::shared_ptr<d3d::D3DXMesh>* out) override {
    mesh::XMeshFile file;
    std::string why;
    // The bytes are copied into a string for the reader; a null pointer is refused like bad data.
    if (bytes == nullptr || !mesh::LoadXMeshBytes(std::string(reinterpret_cast<const char*>(bytes), size), &file, &why)) {
      platform::DebugSkip("mesh", "in memory: " + why);
      return d3d::D3DXERR_INVALIDDATA;
    }
    return MeshOf(std::move(file), device, materials, materialCount, out);
  }
  // Materials are copied out before the mesh data is moved into the mesh; the two outputs for
  // materials may be null and are then skipped, but out and the device may not.
  static d3d::HRESULT MeshOf(mesh::XMeshFile file, d3d::Direct3DDevice8* device, d3d::D3DXMaterialsBuffer* materials,
                             uint32_t* materialCount, std::shared_ptr<d3d::D3DXMesh>* out) {
    D3D8Device* d3d8 = AsD3D8(device);
    if (d3d8 == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
    if (materials) *materials = file.materials;
    if (materialCount) *materialCount = uint32_t(file.materials.materials.size());
    *out = std::make_shared<D3D8Mesh>(d3d8, std::move(file.mesh));
    return D3D_OK;
  }
  // Only meshes made here take new normals; the device sees them at the mesh's next draw.
  d3d::HRESULT ComputeNormals(d3d::D3DXMesh* mesh) override {
    auto* ours = dynamic_cast<D3D8Mesh*>(mesh);
    if (ours == nullptr) return D3DERR_INVALIDCALL;
    ours->ComputeNormals();
    return D3D_OK;
  }
  d3d::HRESULT CreateFont(d3d::Direct3DDevice8* device, const d3d::FontHandle& handle,
                          std::shared_ptr<d3d::D3DXFont>* out) override {
    D3D8Device* d3d8 = AsD3D8(device);
    if (d3d8 == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
    *out = std::make_shared<D3D8Font>(d3d8, handle);
    return D3D_OK;
  }
  // The last argument is ignored: the text is always drawn on one line from the rectangle's top
  // left.
  d3d::HRESULT DrawText(d3d::D3DXFont* font, d3d::D3DCOLOR colour, const std::string& text, const d3d::RECT& rect,
                        uint32_t) override {
    auto* ours = dynamic_cast<D3D8Font*>(font);
    if (ours == nullptr) return D3DERR_INVALIDCALL;
    return ours->Draw(colour, text, rect);
  }

 private:
  TextureFiles textures_;
};
}  // namespace

// Each call makes an independent library with its own texture cache.
std::unique_ptr<d3d::D3DX8> CreateD3DX() {
  return std::make_unique<D3DX8Library>();
}
}  // namespace platform::win32
