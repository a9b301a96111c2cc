/*
 * Implements the OpenGL device and the utility library that makes its textures, meshes and fonts.
 * Each resource holds the device's shared ContextLife; the device clears its pointer when
 * destroyed, so a resource that outlives it skips its GL deletes instead of touching a dead
 * context. Every GL call is preceded by MakeCurrent, and a failure there turns into
 * D3DERR_INVALIDCALL. Texture pictures are shared through a cache keyed by device and file
 * identity that holds only weak references, so an upload lives exactly as long as some texture
 * uses it. Create may build the device twice so that a freshly compiled first run starts again
 * from kept program binaries.
 */
#include "platform/render/gl_device.h"

// Must come before GL/gl.h so the extension functions are declared as prototypes.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <map>
#include <sys/stat.h>
#include <tuple>

#include "platform/render/bitmap_reader.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_surface.h"
#include "platform/render/mip_cache.h"
#include "platform/render/program_cache.h"
#include "platform/render/x_mesh_file.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/memory.h"
#include "platform/system/whole_file.h"

namespace platform::gl {
using namespace d3d;

// Lets resources know whether their device (and its context) still exists.
struct ContextLife {
  // Null once the device is destroyed; every resource checks it before deleting or drawing.
  GlDevice* device = nullptr;
};

namespace {
// One uploaded picture; deleted with the last texture object that uses it.
class GlTextureImage {
 public:
  GlTextureImage(std::shared_ptr<ContextLife> life, uint32_t id) : life_(std::move(life)), id_(id) {}
  ~GlTextureImage() {
    // When the device is gone or its context cannot be made current, the texture name is not
    // deleted.
    if (life_->device && life_->device->MakeCurrent()) Renderer::DeleteTexture(id_);
  }
  uint32_t id() const { return id_; }

 private:
  std::shared_ptr<ContextLife> life_;
  uint32_t id_;
};

// A texture object of its own, sharing the uploaded picture with every other texture made
// from the same unchanged file.
class GlTexture : public Direct3DTexture8 {
 public:
  // Shares an already uploaded picture; nothing new is uploaded.
  explicit GlTexture(std::shared_ptr<GlTextureImage> image) : image_(std::move(image)) {}
  GlTexture(std::shared_ptr<ContextLife> life, uint32_t id)
      : image_(std::make_shared<GlTextureImage>(std::move(life), id)) {}
  uint32_t id() const { return image_->id(); }

 private:
  std::shared_ptr<GlTextureImage> image_;
};

class GlMesh : public D3DXMesh {
 public:
  GlMesh(std::shared_ptr<ContextLife> life, MeshData data)
      : life_(std::move(life)), data_(std::move(data)) {}
  ~GlMesh() override {
    // Same rule as for texture pictures: buffers are deleted only while the device lives and its
    // context is current.
    if (life_->device && life_->device->MakeCurrent()) Renderer::DeleteBuffers(buffers_);
  }
  HRESULT DrawSubset(uint32_t subset) override {
    GlDevice* device = life_->device;
    if (device == nullptr || !device->MakeCurrent()) return D3DERR_INVALIDCALL;
    // An index past the mesh's subsets succeeds without drawing.
    if (subset >= data_.subsets.size()) return D3D_OK;  // an empty subset draws nothing
    device->renderer().DrawSubset(data_, buffers_, version_, subset);
    return D3D_OK;
  }
  uint32_t GetFVF() const override { return mesh::VertexFormatOf(data_); }
  // The clone keeps the same device life but gets its own buffers and version; the options and
  // device arguments are not used.
  HRESULT CloneMeshFVF(uint32_t, uint32_t fvf, Direct3DDevice8*, std::shared_ptr<D3DXMesh>* out) override {
    *out = std::make_shared<GlMesh>(life_, mesh::InVertexFormat(data_, fvf));
    return D3D_OK;
  }
  void ComputeNormals() {
    mesh::ComputeVertexNormals(data_);
    // Counts the change to the vertices; the count goes to the renderer with the buffers at each
    // draw.
    ++version_;
  }
  const MeshData& data() const { return data_; }

 private:
  std::shared_ptr<ContextLife> life_;
  MeshData data_;
  MeshBuffers buffers_;
  uint64_t version_ = 1;
};

// Device pixels per 96-dpi pixel on the primary screen: 1 on an ordinary screen, 2 at 192 dpi.
double ScreenDensity() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  // Example: a screen at 144 logical dpi with pixel ratio 1 gives 1.5; one at 96 dpi with ratio 2
  // gives 2.
  return screen->logicalDotsPerInch() / 96.0 * screen->devicePixelRatio();
}

class GlFont : public D3DXFont {
 public:
  explicit GlFont(const FontHandle& handle) {
    // Example of the pixel size below: 12 points at density 1 is 12 × 96 / 72 = 16 pixels, at
    // density 2 it is 32.
    font_.setFamily(QString::fromStdString(handle.face));
    // Points at the screen's density: 96 pixels per inch, times the density a HiDPI desktop
    // sets (the labels are drawn in device pixels).
    font_.setPixelSize(std::max(1, int(std::lround(handle.points * 96.0 / 72.0 * ScreenDensity()))));
    font_.setBold(handle.bold);
    font_.setStyleStrategy(QFont::PreferAntialias);
  }
  GlDevice* device = nullptr;
  struct Rendered {
    std::shared_ptr<GlTexture> texture;
    int width = 0, height = 0;
  };
  // The text drawn into a picture of the rectangle's size (clipped there), cached.
  Rendered& Render(const std::shared_ptr<ContextLife>& life, const std::string& text, D3DCOLOR color, int w, int h) {
    // The same text in another colour or rectangle size is drawn anew.
    auto key = std::make_tuple(text, color, w, h);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    // More than 256 entries drops the whole cache; textures still held elsewhere survive through
    // their shared pointers.
    if (cache_.size() > 256) cache_.clear();
    // Starts fully transparent so only the glyphs show when the picture is drawn over the scene.
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font_);
    p.setPen(QColor::fromRgba(color));
    p.drawText(QRect(0, 0, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(text));
    p.end();
    // Uploaded as RGBA bytes, unlike bitmap textures, which pass kArgbWords and a mip cache.
    Rendered r{std::make_shared<GlTexture>(life, Renderer::CreateTexture(image.constBits(), w, h, false)), w, h};
    return cache_.emplace(key, r).first->second;
  }

 private:
  QFont font_;
  std::map<std::tuple<std::string, D3DCOLOR, int, int>, Rendered> cache_;
};

std::string GlString(GLenum name) {
  const GLubyte* s = glGetString(name);
  // Gives "?" when glGetString returns null.
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
}

// Mesa's software rasterisers compile drawing code before they can make mip levels.
bool DrawsInSoftware(const std::string& renderer) {
  // Matched as a substring anywhere in the renderer name.
  for (const char* name : {"llvmpipe", "softpipe", "swrast"})
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

bool HasExtension(const std::string& name) {
  // Spaces around both sides make only whole names match, so a name is not found inside a longer
  // one that starts with it.
  return (" " + GlString(GL_EXTENSIONS) + " ").find(" " + name + " ") != std::string::npos;
}

GlDevice* AsGl(Direct3DDevice8* device) {
  // Null for a device of any other kind; callers answer that with D3DERR_INVALIDCALL.
  return dynamic_cast<GlDevice*>(device);
}

// Pictures already decoded and uploaded, by file identity: the scene loads the moon picture
// eighty times and the ring picture three times.
class TextureCache {
 public:
  HRESULT Load(Direct3DDevice8* device, const std::string& path, std::shared_ptr<Direct3DTexture8>* out) {
    GlDevice* gl = AsGl(device);
    if (gl == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
    struct stat st {};
    // A file stat cannot see gets size -1 and is neither looked up nor kept, so it is decoded each
    // time.
    const bool known = stat(path.c_str(), &st) == 0;
    // Size, modification time to the nanosecond and inode make a changed or replaced file miss the
    // cache.
    const Key key{gl, path, known ? st.st_size : -1, known ? st.st_mtim.tv_sec : 0, known ? st.st_mtim.tv_nsec : 0,
                  known ? st.st_ino : 0};
    if (known) {
      auto it = images_.find(key);
      // An expired entry falls through to a fresh decode, and the same key is overwritten below.
      if (it != images_.end())
        if (std::shared_ptr<GlTextureImage> image = it->second.lock()) {
          *out = std::make_shared<GlTexture>(image);
          return D3D_OK;
        }
    }
    // Read as the bitmap it is named, never as whatever format its bytes look like.
    std::optional<Pixels> picture;
    if (std::optional<std::string> bytes = ReadRegularFile(path, kLargestTextureFile).bytes)
      picture = DecodeBitmapFile({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()});
    // A decoded picture with no pixels is refused like an unreadable file.
    if (!picture || picture->empty()) {
      platform::DebugSkip("texture", "cannot read or decode " + path);
      return D3DXERR_INVALIDDATA;
    }
    // The context must be current before the upload.
    if (!gl->MakeCurrent()) return D3DERR_INVALIDCALL;
    // 0xAARRGGBB words, which the driver takes as they are.
    auto image = std::make_shared<GlTextureImage>(
        gl->life(), Renderer::CreateTexture(reinterpret_cast<const uint8_t*>(picture->argb.data()), picture->width,
                                            picture->height, true, Renderer::PixelLayout::kArgbWords, gl->mipCache()));
    // Kept weakly, so the cache never keeps a picture alive; it goes with the last texture that
    // uses it.
    if (known) images_[key] = image;
    *out = std::make_shared<GlTexture>(image);
    return D3D_OK;
  }

 private:
  using Key = std::tuple<GlDevice*, std::string, off_t, time_t, long, ino_t>;
  std::map<Key, std::weak_ptr<GlTextureImage>> images_;
};

class GlD3DX : public D3DX8 {
 public:
  HRESULT CreateTextureFromFile(Direct3DDevice8* device, const std::string& path,
                                std::shared_ptr<Direct3DTexture8>* out) override {
    return textures_.Load(device, path, out);
  }
  HRESULT CreateTextureFromFileEx(Direct3DDevice8* device, const std::string& path, uint32_t, uint32_t, uint32_t,
                                  uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, D3DCOLOR,
                                  std::shared_ptr<Direct3DTexture8>* out) override {
    // The size, format, filter and colour key arguments are ignored; the file loads exactly as in
    // the plain call.
    return textures_.Load(device, path, out);
  }
  HRESULT LoadMeshFromX(const std::string& path, uint32_t, Direct3DDevice8* device, D3DXMaterialsBuffer* materials,
                        uint32_t* materialCount, std::shared_ptr<D3DXMesh>* out) override {
    mesh::XMeshFile file;
    std::string why;
    if (!mesh::LoadXMeshFile(path, &file, &why)) {
      platform::DebugSkip("mesh", path + ": " + why);
      return D3DXERR_INVALIDDATA;
    }
    return MeshOf(std::move(file), device, materials, materialCount, out);
  }
  HRESULT LoadMeshFromXInMemory(const uint8_t* bytes, size_t size, uint32_t, Direct3DDevice8* device,
                                D3DXMaterialsBuffer* materials, uint32_t* materialCount,
                                std::shared_ptr<D3DXMesh>* out) override {
    mesh::XMeshFile file;
    std::string why;
    // A null pointer is refused; the bytes are copied into a string for the parser.
    if (bytes == nullptr || !mesh::LoadXMeshBytes(std::string(reinterpret_cast<const char*>(bytes), size), &file, &why)) {
      platform::DebugSkip("mesh", "in memory: " + why);
      return D3DXERR_INVALIDDATA;
    }
    return MeshOf(std::move(file), device, materials, materialCount, out);
  }
  static HRESULT MeshOf(mesh::XMeshFile file, Direct3DDevice8* device, D3DXMaterialsBuffer* materials,
                        uint32_t* materialCount, std::shared_ptr<D3DXMesh>* out) {
    GlDevice* gl = AsGl(device);
    if (gl == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
    // Materials and their count are written only where the caller asked for them.
    if (materials) *materials = file.materials;
    if (materialCount) *materialCount = uint32_t(file.materials.materials.size());
    *out = std::make_shared<GlMesh>(gl->life(), std::move(file.mesh));
    return D3D_OK;
  }
  HRESULT ComputeNormals(D3DXMesh* mesh) override {
    // Only meshes made by this library can be changed.
    auto* gl = dynamic_cast<GlMesh*>(mesh);
    if (gl == nullptr) return D3DERR_INVALIDCALL;
    gl->ComputeNormals();
    return D3D_OK;
  }
  HRESULT CreateFont(Direct3DDevice8* device, const FontHandle& handle, std::shared_ptr<D3DXFont>* out) override {
    if (AsGl(device) == nullptr || out == nullptr) return D3DERR_INVALIDCALL;
    auto font = std::make_shared<GlFont>(handle);
    // The font remembers its device; DrawText needs it to draw and to reach the context.
    font->device = AsGl(device);
    *out = font;
    return D3D_OK;
  }
  HRESULT DrawText(D3DXFont* font, D3DCOLOR color, const std::string& text, const RECT& rect, uint32_t) override {
    auto* f = dynamic_cast<GlFont*>(font);
    if (f == nullptr || f->device == nullptr || !f->device->MakeCurrent()) return D3DERR_INVALIDCALL;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // An empty rectangle or empty text succeeds without drawing.
    if (w <= 0 || h <= 0 || text.empty()) return D3D_OK;
    GlFont::Rendered& r = f->Render(f->device->life(), text, color, w, h);
    // Drawn at the rectangle's top-left corner at the rectangle's full size; the text was clipped
    // to it when rendered.
    f->device->renderer().DrawScreenImage(r.texture->id(), rect.left, rect.top, r.width, r.height);
    return D3D_OK;
  }

 private:
  TextureCache textures_;
};
}  // namespace

GlDevice::GlDevice(DeviceKind kind, std::unique_ptr<Surface> surface)
    : kind_(kind), surface_(std::move(surface)), renderer_(std::make_unique<Renderer>()),
      life_(std::make_shared<ContextLife>()) {
  // Resources made from now on see this device until the destructor clears it.
  life_->device = this;
  // The surface's callbacks forward to the device's members, which may be set later or left empty.
  surface_->onExposed = [this] {
    if (onExposed) onExposed();
  };
  surface_->onInput = [this](QEvent* e) {
    if (onInput) onInput(e);
  };
}

GlDevice::~GlDevice() {
  // The renderer releases its GL objects while the context is still usable; only then do the
  // remaining resources learn the device is gone.
  if (MakeCurrent()) renderer_->Release();
  life_->device = nullptr;
}

std::unique_ptr<GlDevice> GlDevice::Create(QWidget* area, DeviceKind kind, std::string* why) {
  std::unique_ptr<GlDevice> device = CreateOnce(area, kind, why);
  // Compiling leaves the compiler's library of built-in functions with the context that
  // compiled, for as long as it lives (about 6 MB with Mesa). On a first run the device is made
  // once more, and its new context loads the binaries just kept instead.
  if (device && device->renderer_->KeptCompiledPrograms()) {
    // The first device and its context are destroyed before the second one is made, so their
    // memory can be handed back.
    device.reset();
    platform::ReturnFreedMemory();
    device = CreateOnce(area, kind, why);
  }
  return device;
}

std::unique_ptr<GlDevice> GlDevice::CreateOnce(QWidget* area, DeviceKind kind, std::string* why) {
  std::unique_ptr<Surface> surface =
      kind == DeviceKind::Hardware ? CreateWindowSurface(area, why) : CreateSoftwareSurface(area, why);
  if (!surface) return nullptr;
  std::unique_ptr<GlDevice> device(new GlDevice(kind, std::move(surface)));
  // Set up before Initialise, which receives the cache (null when the driver offers no binary
  // formats).
  device->KeepProgramBinaries();
  // On failure the half-made device is destroyed and the reason is left in why by Initialise.
  if (!device->renderer_->Initialise(why, device->programCache_.get())) return nullptr;
  device->UseSoftwareShortcuts();
  QSize size = device->surface_->PixelSize();
  // The viewport starts at the surface's size in device pixels.
  device->renderer_->SetViewportSize(size.width(), size.height());
  if (platform::DebugEnabled()) platform::DebugSkip("device", device->Description());
  return device;
}

void GlDevice::UseSoftwareShortcuts() {
  // A GPU chooses mip levels and makes them for nothing; a software rasteriser pays for both.
  const std::string renderer = GlString(GL_RENDERER);
  const bool software = DrawsInSoftware(renderer);
  // The shortcut is on only for a software rasteriser.
  renderer_->SetMipLevelShortcut(software);
  // The mip-level cache is made only for a software rasteriser with texture storage, labelled with
  // the driver's vendor, renderer and version.
  if (software && HasExtension("GL_ARB_texture_storage"))
    mipCache_ = std::make_unique<MipLevelCache>(platform::UserCacheFolder() + "/mip-levels",
                                                GlString(GL_VENDOR) + "\n" + renderer + "\n" + GlString(GL_VERSION));
}

void GlDevice::KeepProgramBinaries() {
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  // With no binary format offered, programCache_ stays null.
  if (formats > 0)
    programCache_ = std::make_unique<ProgramBinaryCache>(
        platform::UserCacheFolder() + "/programs", GlString(GL_VENDOR) + "\n" + GlString(GL_RENDERER) + "\n" +
                                                       GlString(GL_VERSION));
}

bool GlDevice::FollowAreaSize(QSize areaSize) {
  // Refused when the surface cannot take the new size or the context cannot be made current; the
  // viewport is then left as it was.
  if (!surface_->Resize(areaSize) || !MakeCurrent()) return false;
  QSize size = surface_->PixelSize();
  renderer_->SetViewportSize(size.width(), size.height());
  return true;
}

std::string GlDevice::Description() const {
  return std::string(kind_ == DeviceKind::Hardware ? "hardware" : "reference") + " device: " + GlString(GL_VENDOR) +
         ", " + GlString(GL_RENDERER) + ", " + GlString(GL_VERSION);
}

bool GlDevice::MakeCurrent() {
  // Each GL call in this file and in its resources checks this first.
  return surface_->MakeCurrent();
}

void GlDevice::CaptureFrames(bool on) {
  // Read by the surface when it presents.
  surface_->capture = on;
}

QImage GlDevice::GrabFrame() {
  return surface_->Grab();
}

HRESULT GlDevice::Clear(uint32_t, const RECT*, uint32_t flags, D3DCOLOR color, float z, uint32_t) {
  if (!MakeCurrent()) return D3DERR_INVALIDCALL;
  renderer_->Clear(flags, color, z);
  return D3D_OK;
}

HRESULT GlDevice::BeginScene() {
  // A scene cannot begin inside another one.
  if (inScene_ || !MakeCurrent()) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT GlDevice::EndScene() {
  // Ending with no scene begun is refused.
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

HRESULT GlDevice::Present() {
  // Presenting is refused while a scene is still open.
  if (inScene_ || !MakeCurrent()) return D3DERR_INVALIDCALL;
  surface_->Present();
  return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix) {
  // Only the world, view and projection transforms are kept; any other state is refused.
  if (state != D3DTS_WORLD && state != D3DTS_VIEW && state != D3DTS_PROJECTION) return D3DERR_INVALIDCALL;
  renderer_->SetTransform(state, matrix);
  return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  *matrix = renderer_->Transform(state);
  return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT8* viewport) {
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  QSize size = surface_->PixelSize();
  *viewport = D3DVIEWPORT8{0, 0, uint32_t(size.width()), uint32_t(size.height()), 0, 1};
  return D3D_OK;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  // The renderer decides which states it supports; any it refuses becomes D3DERR_INVALIDCALL.
  return renderer_->SetRenderState(state, value) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::SetLight(uint32_t index, const D3DLIGHT8& light) {
  // Only light 0 exists.
  if (index != 0) return D3DERR_INVALIDCALL;
  renderer_->SetLight(light);
  return D3D_OK;
}

HRESULT GlDevice::LightEnable(uint32_t index, bool enable) {
  // As with SetLight, any index but 0 is refused.
  if (index != 0) return D3DERR_INVALIDCALL;
  renderer_->EnableLight(enable);
  return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL8& material) {
  renderer_->SetMaterial(material);
  return D3D_OK;
}

HRESULT GlDevice::SetTexture(uint32_t stage, Direct3DTexture8* texture) {
  if (stage != 0) return D3DERR_INVALIDCALL;
  // A null texture unbinds (id 0); a texture from another library is refused.
  auto* gl = dynamic_cast<GlTexture*>(texture);
  if (texture != nullptr && gl == nullptr) return D3DERR_INVALIDCALL;
  renderer_->SetTexture(gl ? gl->id() : 0);
  return D3D_OK;
}

std::unique_ptr<D3DX8> CreateD3DX() {
  // Each library object has its own texture cache, so two of them never share pictures.
  return std::make_unique<GlD3DX>();
}
}  // namespace platform::gl
