// The pictures and meshes compiled into the program, as they are stored (JPEG and PNG files,
// .x files): plain bytes, for whichever window system decodes them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace assets {
using StoredBytes = std::span<const uint8_t>;

// The stored picture of that name ("texture03.jpg", "banner.png", "preview.jpg" ...); empty
// for a name the program does not carry.
StoredBytes Picture(std::string_view name);
// Texture picture i (0 .. 12) of the scene.
StoredBytes TexturePicture(int index);
// The mesh the program carries of that file name ("Vantorel1.x", "Vantorel2.x"); empty for
// any other name.
StoredBytes BuiltInMesh(std::string_view fileName);
}  // namespace assets
