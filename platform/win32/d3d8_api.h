// <d3d8.h> for the Direct3D files of the Windows build. Include it after
// platform/render/render_device.h: the system's headers define macros (FAILED, E_FAIL,
// D3DFVF_XYZ, D3DTS_WORLD ...) that would rewrite the program's own names of those values;
// after them, the system's names are used, with the same numbers.
#pragma once
// clang-format off
#include "platform/render/render_device.h"
#include "platform/win32/windows_api.h"
#include <d3d8.h>
// clang-format on

#include <memory>
#include <vector>
#include <utility>

namespace platform::win32 {
// A COM object held once and let go when the holder goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* p) : p_(p) {}
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr& operator=(ComPtr o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** out() {
    *this = ComPtr();
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// The Direct3D 8 device behind the program's rendering interface.
class D3D8Device : public d3d::Direct3DDevice8 {
 public:
  D3D8Device(ComPtr<IDirect3D8> direct3d, ComPtr<IDirect3DDevice8> device);
  ~D3D8Device() override;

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

  IDirect3DDevice8* device() const { return device_.get(); }
  // Device pixels per 96-dpi pixel, for text.
  double Density() const { return density_; }
  // The device still exists (the utility library's objects outlive nothing but their device).
  const std::shared_ptr<bool>& alive() const { return alive_; }
  void ShowFramesAlsoIn(std::vector<HWND> windows) { alsoIn_ = std::move(windows); }

 private:
  ComPtr<IDirect3D8> direct3d_;
  ComPtr<IDirect3DDevice8> device_;
  std::vector<HWND> alsoIn_;
  bool toldOfMissedMonitor_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  double density_ = 1;
};

// A texture object of its own, sharing the device's texture with every other object made from
// the same unchanged file (the scene loads the moon picture eighty times).
struct SharedTexture {
  ComPtr<IDirect3DTexture8> texture;
};

class D3D8Texture : public d3d::Direct3DTexture8 {
 public:
  explicit D3D8Texture(std::shared_ptr<SharedTexture> shared) : shared_(std::move(shared)) {}
  IDirect3DTexture8* get() const { return shared_->texture.get(); }
  const std::shared_ptr<SharedTexture>& shared() const { return shared_; }

 private:
  std::shared_ptr<SharedTexture> shared_;
};
}  // namespace platform::win32
