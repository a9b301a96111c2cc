/*
 * Builds the drawable scene into DisplayFields: two mesh records, a white body material, and the
 * body list with its textures, rings and moons. LoadMeshes fills the two mesh slots through
 * LoadMeshFile, which falls back to the program's embedded .x bytes, checks that every texture the
 * file names can load, and converts the mesh to the position-normal-texture layout. BuildScene
 * gives every body its defaults first, which draws one random number per body, and only then fills
 * bodies from kCatalogue and kRings and adds moons. Every texture load goes through LoadTexture,
 * whose BuildStopped is caught only in BuildScene, so the first missing texture ends the build
 * where it stands.
 */
#include "scene/scene_build.h"

#include "assets/embedded_pictures.h"

#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "scene/scene_math.h"

namespace scene {
using namespace d3d;

namespace {
// Texture names in mesh files are Windows-style relative paths.
std::string JoinMeshTexturePath(const std::string& folder, std::string name) {
  // Backslashes become forward slashes before joining, so a stored name such as "sub\\a.bmp" is
  // looked up as "sub/a.bmp" under folder.
  for (char& c : name)
    if (c == '\\') c = '/';
  return platform::JoinProgramPath(folder, name);
}

// The record is returned with whatever was already set, such as Mesh, but its MaterialCount
// becomes kFailed; callers test only that count.
MeshRecord Failed(MeshRecord record, const char* why) {
  platform::DebugSkip("mesh", why);
  record.MaterialCount = MeshRecord::kFailed;
  return record;
}

// Thrown by LoadTexture and caught only in BuildScene, so it ends the rest of the build and
// reaches no caller outside this file.
struct BuildStopped {};

// A failing HRESULT and a success that leaves the texture null are both treated as failure: each
// is logged, then BuildStopped is thrown.
TextureRef LoadTexture(scene::DisplayFields& f, const std::string& folder, const char* file) {
  TextureRef texture;
  HRESULT hr = f.D3DX->CreateTextureFromFile(f.Device, platform::JoinProgramPath(folder, file), &texture);
  if (FAILED(hr) || !texture) {
    platform::DebugSkip("scene build", std::string("texture cannot be loaded: ") + file);
    throw BuildStopped{};
  }
  return texture;
}

void SetDefaults(Body& body, const D3DMATERIAL8& bodyMaterial, RandomSequence& random) {
  body.RotPitch = body.RotRoll = body.RotYaw = 0;
  body.Scale = {1, 1, 1};
  // One random draw per body, in body order, before any moon takes its draws, so the moons' angles
  // depend on how many bodies come first.
  body.OrbitAngle = 360.0f * random.Next();
  body.MoonCount = 0;
  body.HasRing = 0;
  body.RingMaterial = bodyMaterial;
}

// Body i takes kCatalogue[i]. Every kRings entry whose body is i applies in turn, so with two
// matching entries the last one's values stand and the ring texture is loaded twice.
void FillFromCatalogue(scene::DisplayFields& f, int i, const std::string& folder) {
  Body& body = f.Bodies[i];
  const BodyConstants& c = kCatalogue[i];
  body.Texture = LoadTexture(f, folder, c.textureFile);
  body.Name = c.name;
  body.OrbitRadius = c.orbitRadius;
  body.Scale = {c.scale, c.scale, c.scale};
  body.MoonCount = c.moonCount;
  for (const RingConstants& ring : kRings) {
    if (ring.body != i) continue;
    body.HasRing = 1;
    body.RingMaterial.Ambient = ring.ambient;
    body.RingPitch = ring.pitch;
    body.RingScale = ring.scale;
    // Of all ringed bodies, only kUranus also receives a roll.
    if (i == kUranus) body.RotRoll = kUranusRoll;
    body.RingTexture = LoadTexture(f, folder, kRingTextureFile);
  }
}

void CreateMoons(scene::DisplayFields& f, RandomSequence& random, const std::string& folder) {
  // Only indices 1 to 9 get moons, so Bodies must hold at least ten entries; a MoonCount on any
  // other index is ignored.
  for (int p = 1; p <= 9; ++p) {
    Body& planet = f.Bodies[p];
    if (planet.MoonCount <= 0) continue;
    // The optional is filled with MoonCount default moons. Moon k sits at index k-1, and its orbit
    // radius comes from the planet's x scale and k.
    planet.Moons.emplace(size_t(planet.MoonCount));
    for (int k = 1; k <= planet.MoonCount; ++k) {
      Moon& moon = (*planet.Moons)[k - 1];
      moon.OrbitAngle = 360.0f * random.Next();
      moon.OrbitRadius = MoonOrbitRadius(planet.Scale.x, k);
      moon.Scale = {kMoonScale, kMoonScale, kMoonScale};
      moon.Texture = LoadTexture(f, folder, kMoonTextureFile);
    }
  }
}
}  // namespace

MeshRecord LoadMeshFile(scene::DisplayFields& f, const std::string& path, const std::string& folder,
                        assets::StoredBytes builtIn) {
  MeshRecord record;
  D3DXMaterialsBuffer materials;
  uint32_t count = 0;
  std::shared_ptr<D3DXMesh> mesh;
  HRESULT hr = f.D3DX->LoadMeshFromX(path, D3DXMESH_MANAGED, f.Device, &materials, &count, &mesh);
  // The embedded bytes are tried only when some are given; with none, the failed file load is
  // final.
  if ((FAILED(hr) || !mesh) && !builtIn.empty()) {
    // A file beside the program is the user's own mesh; without one that can be read, the
    // program draws with the mesh it carries.
    platform::DebugSkip("mesh", path + " cannot be loaded; the mesh the program carries is drawn");
    hr = f.D3DX->LoadMeshFromXInMemory(builtIn.data(), builtIn.size(), D3DXMESH_MANAGED, f.Device, &materials, &count, &mesh);
  }
  // This covers both the file and the embedded load, so one message serves either failure.
  if (FAILED(hr) || !mesh) return Failed(record, "mesh file cannot be loaded");
  record.Mesh = mesh;
  record.MaterialCount = int32_t(count);
  // Drawing uses the scene's own materials and textures; a texture the file names must
  // still load, or the mesh counts as failed.
  for (uint32_t i = 0; i < count; ++i) {
    std::string name = D3DX8::BufferGetTextureName(materials, i);
    if (name.empty()) continue;
    TextureRef texture;
    hr = f.D3DX->CreateTextureFromFileEx(f.Device, JoinMeshTexturePath(folder, name), D3DX_DEFAULT,
                                         D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DPOOL_MANAGED,
                                         D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, &texture);
    if (FAILED(hr)) return Failed(record, "a texture the mesh file names cannot be loaded");
  }
  // A mesh already in kFvfPositionNormalTex1 is kept as loaded. Any other layout is cloned into
  // that layout, and its normals are recomputed on the clone.
  if (mesh->GetFVF() != kFvfPositionNormalTex1) {
    std::shared_ptr<D3DXMesh> converted;
    hr = mesh->CloneMeshFVF(D3DXMESH_MANAGED, kFvfPositionNormalTex1, f.Device, &converted);
    if (FAILED(hr) || !converted) return Failed(record, "mesh cannot be converted");
    record.Mesh = converted;
    // The converted mesh is already in record.Mesh, so a failed normal computation still returns
    // the clone in a record marked failed.
    if (FAILED(f.D3DX->ComputeNormals(converted.get()))) return Failed(record, "normals cannot be computed");
  }
  return record;
}

bool LoadMeshes(scene::DisplayFields& f, const std::string& programFolder) {
  // Both slots are reset to default records, so the ring slot keeps a default record when the body
  // mesh fails.
  f.Meshes.assign(2, MeshRecord{});
  std::string folder = programFolder + "/";
  f.Meshes[kBodyMesh] =
      LoadMeshFile(f, platform::JoinProgramPath(programFolder, "\\Vantorel1.x"), folder, assets::BuiltInMesh("Vantorel1.x"));
  // A failed body mesh returns false at once and never tries the ring mesh.
  if (f.Meshes[kBodyMesh].MaterialCount == MeshRecord::kFailed) return false;
  f.Meshes[kRingMesh] =
      LoadMeshFile(f, platform::JoinProgramPath(programFolder, "\\Vantorel2.x"), folder, assets::BuiltInMesh("Vantorel2.x"));
  return f.Meshes[kRingMesh].MaterialCount != MeshRecord::kFailed;
}

void BuildScene(scene::DisplayFields& f, RandomSequence& random, const std::string& programFolder,
                const std::string& folder) {
  LoadMeshes(f, programFolder);
  f.BodyMaterial = D3DMATERIAL8{};
  f.BodyMaterial.Diffuse = scene::MakeColorValue(1, 1, 1, 1);
  f.BodyMaterial.Ambient = f.BodyMaterial.Diffuse;
  // The previous bodies are replaced by kBodyCount default ones, and each gets SetDefaults with
  // the white material before any catalogue data is applied.
  f.Bodies.assign(kBodyCount, Body{});
  for (Body& body : f.Bodies) SetDefaults(body, f.BodyMaterial, random);
  // On BuildStopped, bodies before the failing index keep their catalogue data and the later ones
  // keep their defaults. Moons are added only when every body filled without a failure.
  try {
    for (int i = 0; i < kBodyCount; ++i) FillFromCatalogue(f, i, folder);
    CreateMoons(f, random, folder);
  } catch (const BuildStopped&) {
  }
}
}  // namespace scene
