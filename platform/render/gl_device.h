// The rendering device on OpenGL, created on a drawing-area widget.
//
// Provided: the hardware device (the system's OpenGL in a QWindow with its own
// context, embedded in the drawing area, swap interval 1) and the reference device
// (Mesa's software rasteriser through EGL without a surface, drawing into memory that
// is shown in the drawing area); a back buffer without alpha, so a destination-alpha
// blend counts 1; 24-bit depth; the transforms, render states, point light, material
// and texture of the frame, per-vertex lighting with Gouraud shading; textures from
// bitmap files (bitmap_reader.h) with mipmaps; .x meshes through our own pre-scan and
// reader; one-line text clipped to a rectangle, sized for the screen's
// density; following a new size of the drawing area (hardware device).
// Not provided: flat shading (drawn as Gouraud), spot and directional lights, more than
// one light, other texture stages, stencil, device reset (the device is never lost here),
// a new size for the reference device (it keeps the size it was made with).
#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/render_device.h"

class QEvent;

namespace platform::gl {
class Surface;
class Renderer;
class MipLevelCache;
class ProgramBinaryCache;
struct ContextLife;

enum class DeviceKind { Hardware = 1, Reference = 2 };

class GlDevice : public d3d::Direct3DDevice8 {
 public:
  // Creates a device of the given kind with its presentation surface inside area; nothing,
  // with the reason in why, when this display cannot have one.
  static std::unique_ptr<GlDevice> Create(QWidget* area, DeviceKind kind, std::string* why);
  // Follows a new size of its area: the surface and the viewport. False when this device
  // cannot (the software device keeps its first size).
  bool FollowAreaSize(QSize areaSize);
  ~GlDevice() override;

  // Called when the presentation surface needs repainting (the drawing area's paint).
  std::function<void()> onExposed;
  // Input that arrives at the presentation surface; the drawing area's handlers take it.
  std::function<void(QEvent*)> onInput;

  d3d::HRESULT Clear(uint32_t count, const d3d::RECT* rects, uint32_t flags, d3d::D3DCOLOR color, float z,
                     uint32_t stencil) override;
  d3d::HRESULT BeginScene() override;
  d3d::HRESULT EndScene() override;
  d3d::HRESULT Present() override;
  d3d::HRESULT SetTransform(d3d::D3DTRANSFORMSTATETYPE state, const d3d::D3DMATRIX& matrix) override;
  d3d::HRESULT GetTransform(d3d::D3DTRANSFORMSTATETYPE state, d3d::D3DMATRIX* matrix) override;
  d3d::HRESULT GetViewport(d3d::D3DVIEWPORT8* viewport) override;
  d3d::HRESULT SetRenderState(d3d::D3DRENDERSTATETYPE state, uint32_t value) override;
  d3d::HRESULT SetLight(uint32_t index, const d3d::D3DLIGHT8& light) override;
  d3d::HRESULT LightEnable(uint32_t index, bool enable) override;
  d3d::HRESULT SetMaterial(const d3d::D3DMATERIAL8& material) override;
  d3d::HRESULT SetTexture(uint32_t stage, d3d::Direct3DTexture8* texture) override;

  DeviceKind Kind() const { return kind_; }
  std::string Description() const;
  // Keeps a copy of each presented frame from now on; GrabFrame returns the last one.
  void CaptureFrames(bool on);
  QImage GrabFrame();

  // Used by the utility library.
  bool MakeCurrent();
  Renderer& renderer() { return *renderer_; }
  // Where mip levels made by this device's driver are kept between runs; null when generating
  // them is cheap (a driver that does not draw in software).
  const MipLevelCache* mipCache() const { return mipCache_.get(); }
  const std::shared_ptr<ContextLife>& life() const { return life_; }

 private:
  GlDevice(DeviceKind kind, std::unique_ptr<Surface> surface);
  static std::unique_ptr<GlDevice> CreateOnce(QWidget* area, DeviceKind kind, std::string* why);
  void UseSoftwareShortcuts();
  // Programs are loaded from the driver's binaries of an earlier run when it offers them.
  void KeepProgramBinaries();
  DeviceKind kind_;
  std::unique_ptr<Surface> surface_;
  std::unique_ptr<Renderer> renderer_;
  std::shared_ptr<ContextLife> life_;
  std::unique_ptr<MipLevelCache> mipCache_;
  std::unique_ptr<ProgramBinaryCache> programCache_;
  bool inScene_ = false;
};

// The utility library working with GlDevice.
std::unique_ptr<d3d::D3DX8> CreateD3DX();
}  // namespace platform::gl
