// The rendering device on Direct3D 8 (the Windows build).
//
// Provided: Direct3D 8 from the system's d3d8.dll, loaded at run time from the system folder
// (there is no import library for it); a device of the type asked for (the hardware device, or the reference
// rasteriser) on a window: windowed, copied to the window at vertical sync, one back buffer
// of the window's size in the display's format, a 16-bit depth buffer, vertices processed by
// the device where it can (else in software); transforms, render states, the light, materials and textures passed to the
// device as they are. Two choices make its pictures those of the Linux device: normals are
// renormalised after the world transform (a scaled body is lit like one of scale 1) and
// textures are filtered linearly, their mip levels chosen nearest.
// Its frames may also be presented into further windows (the other monitors).
// Not provided: a device reset after the device is lost (nothing recovers a lost device;
// its calls fail and the frame ends), other texture stages, vertex and pixel shaders.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_device.h"

namespace platform::win32 {
enum class DeviceType { Hardware = 1, Reference = 2 };

// The Direct3D object, made on a thread of its own from the moment this is made: making it
// takes Wine most of a second (it tries the formats of the GL driver), time a start can spend
// on other work (the texture files). The devices of one display are made from it.
class Direct3DMaker {
 public:
  Direct3DMaker();
  ~Direct3DMaker();
  Direct3DMaker(const Direct3DMaker&) = delete;
  Direct3DMaker& operator=(const Direct3DMaker&) = delete;

 private:
  friend std::unique_ptr<d3d::Direct3DDevice8> CreateDirect3DDevice(uintptr_t, DeviceType, Direct3DMaker&, std::string*);
  struct State;
  std::unique_ptr<State> s_;
};

// The device on the window (a window handle's value), from the Direct3D object the maker made
// (waited for); nothing, with the reason in why, when Direct3D or a device of that type cannot
// be had.
std::unique_ptr<d3d::Direct3DDevice8> CreateDirect3DDevice(uintptr_t window, DeviceType type, Direct3DMaker& direct3d,
                                                           std::string* why);

// Each frame the device presents goes also into these windows (window handles' values),
// scaled to each one's client area: the other monitors' bands show the picture drawn once.
// None by default; a device of another kind is left as it is.
void ShowFramesAlsoIn(d3d::Direct3DDevice8& device, const std::vector<uintptr_t>& windows);
}  // namespace platform::win32
