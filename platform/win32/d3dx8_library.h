// The rendering utility library for the Direct3D 8 device (there is no D3DX 8 to rely on).
//
// Provided: textures from picture files (BMP as the program writes them; PNG and JPEG too) in
// X8R8G8B8 with a full chain of mip levels (each the box-filtered half of the one before),
// stretched to powers of two only where the device needs them, shared between objects made
// from the same unchanged file; .x meshes through our own checks and reader, their subsets
// drawn from vertex and index buffers of the managed pool; format conversion and normals
// computed as the Linux library does them; fonts from the system (a face, points at the
// screen's density, bold) and one line of text drawn by the system into a texture, clipped
// to its rectangle, blended over the frame with the colour's alpha, cached per text.
// Not provided: the other texture sizes, formats, filters, pools and colour keys of the
// extended loader (the program asks for the defaults), D3DX's other functions.
#pragma once
#include <memory>

#include "platform/render/render_device.h"

namespace platform::win32 {
// The utility library working with devices made by CreateDirect3DDevice.
std::unique_ptr<d3d::D3DX8> CreateD3DX();
}  // namespace platform::win32
