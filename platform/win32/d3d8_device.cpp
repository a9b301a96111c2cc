/*
 * Puts the system's Direct3D 8 behind the program's own d3d interface. Direct3DMaker loads
 * d3d8.dll and creates the IDirect3D8 object on its own thread as soon as it is built.
 * CreateDirect3DDevice joins that thread, then creates a windowed device with a copying vsync swap
 * and a 16-bit depth buffer. D3D8Device translates each call from the program's types to the
 * system's, shows each frame also in any extra windows, and sets its shared alive flag to false
 * when destroyed.
 */
#include "platform/win32/d3d8_device.h"

#include <cstring>
#include <thread>

#include "platform/system/debug_log.h"
#include "platform/win32/d3d8_api.h"
#include "platform/win32/desktop.h"
#include "platform/win32/system_module.h"

namespace platform::win32 {
namespace {
using Direct3DCreate8Function = IDirect3D8*(WINAPI*)(UINT);

// The system's Direct3D 8, loaded once for the process and kept.
Direct3DCreate8Function Direct3DCreate8Entry(std::string* why) {
  // The function-local static loads the module on the first call and keeps it for the process; a
  // failed load stays null for every later call.
  static const HMODULE module = SystemModule(L"d3d8.dll");
  if (module == nullptr) {
    *why = "d3d8.dll cannot be loaded";
    return nullptr;
  }
  auto create = reinterpret_cast<Direct3DCreate8Function>(reinterpret_cast<void*>(GetProcAddress(module, "Direct3DCreate8")));
  if (create == nullptr) *why = "d3d8.dll has no Direct3DCreate8";
  return create;
}

std::string Status(const char* what, HRESULT hr) {
  char text[96];
  // The code is printed as eight zero-padded hex digits, so 5 reads as 0x00000005.
  std::snprintf(text, sizeof text, "%s failed (0x%08lX)", what, static_cast<unsigned long>(hr));
  return text;
}
}  // namespace

// Shared by the maker and its thread: the thread writes why and direct3d, and a reader must join
// the thread before looking at either.
struct Direct3DMaker::State {
  std::string why;
  ComPtr<IDirect3D8> direct3d;
  std::thread making;
};

Direct3DMaker::Direct3DMaker() : s_(std::make_unique<State>()) {
  // The thread holds a raw pointer to the state. The maker's destructor joins the thread before
  // the state is destroyed.
  s_->making = std::thread([state = s_.get()] {
    Direct3DCreate8Function create = Direct3DCreate8Entry(&state->why);
    if (create == nullptr) return;
    // This runs on the maker's thread, so the caller is not held up until CreateDirect3DDevice
    // needs the result.
    state->direct3d = ComPtr<IDirect3D8>(create(D3D_SDK_VERSION));
    if (!state->direct3d) state->why = "Direct3DCreate8 gave nothing";
  });
}

Direct3DMaker::~Direct3DMaker() {
  // If CreateDirect3DDevice already joined the thread, it is no longer joinable, so the join here
  // happens only when no device was asked for.
  if (s_->making.joinable()) s_->making.join();
}

std::unique_ptr<d3d::Direct3DDevice8> CreateDirect3DDevice(uintptr_t window, DeviceType type, Direct3DMaker& maker,
                                                           std::string* why) {
  // Joining makes the thread's writes visible here. A second call finds the thread already joined
  // and reuses the same IDirect3D8.
  if (maker.s_->making.joinable()) maker.s_->making.join();
  const ComPtr<IDirect3D8>& direct3d = maker.s_->direct3d;
  if (!direct3d) {
    *why = maker.s_->why;
    return nullptr;
  }
  D3DDISPLAYMODE mode{};
  // The back buffer takes the desktop's current format, as a windowed device needs.
  if (HRESULT hr = direct3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode); FAILED(hr)) {
    *why = Status("GetAdapterDisplayMode", hr);
    return nullptr;
  }
  D3DPRESENT_PARAMETERS parameters{};
  parameters.Windowed = TRUE;
  // A copying swap leaves the back buffer intact after Present, which Present relies on to show
  // the same frame in other windows.
  parameters.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  parameters.BackBufferFormat = mode.Format;
  parameters.BackBufferCount = 1;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D16;
  ComPtr<IDirect3DDevice8> device;
  const D3DDEVTYPE deviceType = type == DeviceType::Hardware ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF;
  // Vertices are transformed and lit by the device where it can do so itself (every device
  // since transform and lighting hardware came); software vertex processing, which has the
  // CPU transform every vertex of every frame (under Wine it doubled the time per frame), is
  // kept for a device that cannot. The pixels are the same either way.
  D3DCAPS8 caps{};
  // Caps that cannot be read count as no hardware transform and lighting, so such a device gets
  // software vertex processing.
  const bool hardwareVertices = SUCCEEDED(direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, deviceType, &caps)) &&
                                (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
  const DWORD vertexProcessing =
      hardwareVertices ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  // device.out() releases anything held and hands CreateDevice the slot to fill. A null device is
  // a failure even when hr reports success.
  if (HRESULT hr = direct3d->CreateDevice(D3DADAPTER_DEFAULT, deviceType, HWND(window), vertexProcessing, &parameters,
                                          device.out());
      FAILED(hr) || !device) {
    *why = Status("CreateDevice", hr);
    return nullptr;
  }
  // The adapter and viewport are queried only for the debug line, and not at all when debugging is
  // off.
  if (platform::DebugEnabled()) {
    D3DADAPTER_IDENTIFIER8 adapter{};
    direct3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter);
    D3DVIEWPORT8 viewport{};
    device->GetViewport(&viewport);
    platform::DebugSkip("device", std::string(type == DeviceType::Hardware ? "hardware" : "reference") + " device: " +
                                      adapter.Description + ", back buffer " + std::to_string(viewport.Width) + "x" +
                                      std::to_string(viewport.Height) + ", vertices processed by " +
                                      (hardwareVertices ? "the device" : "software"));
  }
  // Copying the ComPtr adds a reference, so the maker keeps its own IDirect3D8 for later devices.
  return std::make_unique<D3D8Device>(direct3d, std::move(device));
}

D3D8Device::D3D8Device(ComPtr<IDirect3D8> direct3d, ComPtr<IDirect3DDevice8> device)
    : direct3d_(std::move(direct3d)), device_(std::move(device)), density_(ScreenDensity()) {
  // Normals are renormalized after transforms, and stage 0 filters linearly with point mip
  // selection. These states are set once for the device's life.
  device_->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
}

// Objects that hold alive() learn through the shared flag that the device is gone, even when they
// outlive it.
D3D8Device::~D3D8Device() {
  *alive_ = false;
}

d3d::HRESULT D3D8Device::Clear(uint32_t count, const d3d::RECT* rects, uint32_t flags, d3d::D3DCOLOR color, float z,
                               uint32_t stencil) {
  // The program's RECT is passed straight through as a D3DRECT; the assertion ties the two to the
  // same size.
  static_assert(sizeof(d3d::RECT) == sizeof(D3DRECT));
  return device_->Clear(count, reinterpret_cast<const D3DRECT*>(rects), flags, color, z, stencil);
}

d3d::HRESULT D3D8Device::BeginScene() {
  return device_->BeginScene();
}

d3d::HRESULT D3D8Device::EndScene() {
  return device_->EndScene();
}

d3d::HRESULT D3D8Device::Present() {
  // Only the main window's result is returned. A failure in an extra window is logged once and
  // otherwise ignored.
  const HRESULT hr = device_->Present(nullptr, nullptr, nullptr, nullptr);
  // The same back buffer into the other windows, scaled to each: a copying swap leaves it as
  // it was drawn.
  for (HWND window : alsoIn_)
    if (FAILED(device_->Present(nullptr, nullptr, window, nullptr)) && !toldOfMissedMonitor_) {
      platform::DebugSkip("device", "a frame could not be shown on another monitor");
      toldOfMissedMonitor_ = true;  // once, not every frame
    }
  return hr;
}

void ShowFramesAlsoIn(d3d::Direct3DDevice8& device, const std::vector<uintptr_t>& windows) {
  // A device of another implementation is left alone. For ours, the handles replace any list set
  // before.
  auto* ours = dynamic_cast<D3D8Device*>(&device);
  if (ours == nullptr) return;
  std::vector<HWND> handles;
  for (uintptr_t w : windows) handles.push_back(HWND(w));
  ours->ShowFramesAlsoIn(std::move(handles));
}

d3d::HRESULT D3D8Device::SetTransform(d3d::D3DTRANSFORMSTATETYPE state, const d3d::D3DMATRIX& matrix) {
  ::D3DMATRIX m;  // both row-major, row vectors
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) m.m[row][column] = matrix.m(row, column);
  return device_->SetTransform(::D3DTRANSFORMSTATETYPE(state), &m);
}

d3d::HRESULT D3D8Device::GetTransform(d3d::D3DTRANSFORMSTATETYPE state, d3d::D3DMATRIX* matrix) {
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  ::D3DMATRIX m;
  const HRESULT hr = device_->GetTransform(::D3DTRANSFORMSTATETYPE(state), &m);
  if (SUCCEEDED(hr))
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) matrix->m(row, column) = m.m[row][column];
  return hr;
}

d3d::HRESULT D3D8Device::GetViewport(d3d::D3DVIEWPORT8* viewport) {
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  ::D3DVIEWPORT8 v{};
  const HRESULT hr = device_->GetViewport(&v);
  if (SUCCEEDED(hr)) *viewport = d3d::D3DVIEWPORT8{v.X, v.Y, v.Width, v.Height, v.MinZ, v.MaxZ};
  return hr;
}

d3d::HRESULT D3D8Device::SetRenderState(d3d::D3DRENDERSTATETYPE state, uint32_t value) {
  return device_->SetRenderState(::D3DRENDERSTATETYPE(state), value);
}

// Each field is copied by name, so the program's light and the system's need not share a layout.
d3d::HRESULT D3D8Device::SetLight(uint32_t index, const d3d::D3DLIGHT8& light) {
  ::D3DLIGHT8 l{};
  l.Type = ::D3DLIGHTTYPE(light.Type);
  l.Diffuse = {light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a};
  l.Specular = {light.Specular.r, light.Specular.g, light.Specular.b, light.Specular.a};
  l.Ambient = {light.Ambient.r, light.Ambient.g, light.Ambient.b, light.Ambient.a};
  l.Position = {light.Position.x, light.Position.y, light.Position.z};
  l.Direction = {light.Direction.x, light.Direction.y, light.Direction.z};
  l.Range = light.Range;
  l.Falloff = light.Falloff;
  l.Attenuation0 = light.Attenuation0;
  l.Attenuation1 = light.Attenuation1;
  l.Attenuation2 = light.Attenuation2;
  l.Theta = light.Theta;
  l.Phi = light.Phi;
  return device_->SetLight(index, &l);
}

d3d::HRESULT D3D8Device::LightEnable(uint32_t index, bool enable) {
  return device_->LightEnable(index, enable ? TRUE : FALSE);
}

d3d::HRESULT D3D8Device::SetMaterial(const d3d::D3DMATERIAL8& material) {
  ::D3DMATERIAL8 m{};
  auto colour = [](const d3d::D3DCOLORVALUE& c) { return D3DCOLORVALUE{c.r, c.g, c.b, c.a}; };
  m.Diffuse = colour(material.Diffuse);
  m.Ambient = colour(material.Ambient);
  m.Specular = colour(material.Specular);
  m.Emissive = colour(material.Emissive);
  m.Power = material.Power;
  return device_->SetMaterial(&m);
}

d3d::HRESULT D3D8Device::SetTexture(uint32_t stage, d3d::Direct3DTexture8* texture) {
  // A texture that is not a D3D8Texture is refused; a null texture unbinds the stage.
  auto* ours = dynamic_cast<D3D8Texture*>(texture);
  if (texture != nullptr && ours == nullptr) return D3DERR_INVALIDCALL;
  // Textured: the texture's colour times the lit colour, its own alpha; untextured: the lit
  // colour as it is (what the stage would read from a missing texture is the driver's guess).
  const DWORD colourOp = ours ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
  const DWORD alphaOp = ours ? D3DTOP_SELECTARG1 : D3DTOP_SELECTARG2;
  // Binding or unbinding also switches the stage between modulating by the texture and passing the
  // lit colour through.
  device_->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
  device_->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
  return device_->SetTexture(stage, ours ? ours->get() : nullptr);
}
}  // namespace platform::win32
