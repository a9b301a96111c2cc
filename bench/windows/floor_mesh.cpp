/*
 * Converts an .x mesh file into flat float and index arrays, and builds the list of draws for one
 * frame from the scene catalogue at time t.
 */
#include "bench/windows/floor_mesh.h"

#include <cmath>
#include <cstring>

#include "platform/render/x_mesh_file.h"
#include "scene/catalogue.h"

bool ReadFloorMesh(const std::string& path, FloorMesh* out) {
  platform::mesh::XMeshFile file;
  std::string why;
  if (!platform::mesh::LoadXMeshFile(path, &file, &why)) return false;
  if (!file.mesh.hasNormals) platform::mesh::ComputeVertexNormals(file.mesh);
  // Each mesh vertex is copied as eight raw floats, so its layout must match FloorMesh's. Normals
  // are filled in first when the file has none.
  out->vertices.resize(file.mesh.vertices.size() * 8);
  std::memcpy(out->vertices.data(), file.mesh.vertices.data(), out->vertices.size() * sizeof(float));
  out->indices.assign(file.mesh.indices.begin(), file.mesh.indices.end());
  return true;
}

namespace {
int TextureNumber(const char* file) {  // "\Vantorel05.bmp" is picture 5
  // Reads the two characters after a nine-character prefix as a two-digit decimal, so the name
  // needs digits in those two places.
  return (file[9] - '0') * 10 + (file[10] - '0');
}
}  // namespace

std::vector<FloorDraw> FloorFrame(float t) {
  using scene::kCatalogue;
  std::vector<FloorDraw> draws;
  draws.push_back({FloorDraw::Backdrop, 0, 0, 0, 1, 1, 1, TextureNumber(kCatalogue[scene::kStars].textureFile)});
  const float sun = kCatalogue[scene::kSun].scale;
  draws.push_back({FloorDraw::Sun, 0, 0, 0, sun, sun, sun, TextureNumber(kCatalogue[scene::kSun].textureFile)});
  for (int p = 1; p <= 9; ++p) {
    const scene::BodyConstants& c = kCatalogue[size_t(p)];
    // Each planet starts 0.7 radians past the one before and advances 0.2 / orbitRadius radians a
    // second, so outer orbits turn more slowly.
    const float angle = float(p) * 0.7f + t * 0.2f / c.orbitRadius;
    const float x = c.orbitRadius * 200 * std::sin(angle), z = c.orbitRadius * 200 * std::cos(angle);
    // Distance is measured from (0, 0, -120), and a skipped planet drops its moons and rings too.
    // For example, orbitRadius 25 at angle 0 gives z 5000, which lies 5120 away.
    if (std::hypot(x, z + 120) >= 5000) continue;  // beyond what a frame draws
    draws.push_back({FloorDraw::Planet, x, 0, z, c.scale, c.scale, c.scale, TextureNumber(c.textureFile)});
    for (int k = 1; k <= c.moonCount; ++k) {
      // Moons turn one radian a second and start 2.1 radians apart.
      const float r = scene::MoonOrbitRadius(c.scale, k), a = float(k) * 2.1f + t;
      draws.push_back({FloorDraw::Moon, x + r * std::cos(a), 0, z + r * std::sin(a), scene::kMoonScale,
                       scene::kMoonScale, scene::kMoonScale, TextureNumber(scene::kMoonTextureFile)});
    }
    for (const scene::RingConstants& ring : scene::kRings)
      if (ring.body == p)
        draws.push_back({FloorDraw::Ring, x, 0, z, ring.scale.x, ring.scale.y, ring.scale.z,
                         TextureNumber(scene::kRingTextureFile)});
  }
  return draws;
}
