// The scene model: the eleven bodies with every per-body constant, their moons and
// rings, and the two mesh records.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/render/render_device.h"

namespace scene {
using TextureRef = std::shared_ptr<d3d::Direct3DTexture8>;

struct Moon {
  d3d::D3DVECTOR Location;
  float RotYaw = 0, RotRoll = 0, RotPitch = 0;
  d3d::D3DVECTOR Scale;
  TextureRef Texture;
  float OrbitRadius = 0;  // scene units from the planet's centre
  float OrbitAngle = 0;   // degrees
};

struct Body {
  std::string Name;
  d3d::D3DVECTOR Location;
  float RotYaw = 0, RotRoll = 0, RotPitch = 0;  // degrees
  d3d::D3DVECTOR Scale;
  TextureRef Texture;
  float OrbitRadius = 0;  // units of 200 scene units
  float OrbitAngle = 0;   // degrees
  int16_t MoonCount = 0;
  std::optional<std::vector<Moon>> Moons;  // moon k is Moons[k - 1]; absent until created
  int16_t HasRing = 0;
  TextureRef RingTexture;
  d3d::D3DMATERIAL8 RingMaterial;
  d3d::D3DVECTOR RingScale;
  float RingPitch = 0;
};

struct MeshRecord {
  static constexpr int32_t kFailed = -999;
  std::shared_ptr<d3d::D3DXMesh> Mesh;
  int32_t MaterialCount = 0;
};

// Indices with a meaning of their own.
enum BodyIndex : int16_t { kSun = 0, kVenus = 2, kJupiter = 5, kSaturn = 6, kUranus = 7, kStars = 10 };
constexpr int kBodyCount = 11;
constexpr int kBodyMesh = 0;
constexpr int kRingMesh = 1;

struct BodyConstants {
  const char* name;
  const char* textureFile;
  float scale;
  float orbitRadius;
  int16_t moonCount;
};

inline constexpr std::array<BodyConstants, kBodyCount> kCatalogue = {{
    {"Sun", "\\Vantorel00.bmp", 5.0f, 0.0f, 0},
    {"Mercury", "\\Vantorel01.bmp", 0.7f, 0.5f, 0},
    {"Venus", "\\Vantorel02.bmp", 1.0f, 0.75f, 0},
    {"Earth", "\\Vantorel03.bmp", 1.0f, 1.0f, 1},
    {"Mars", "\\Vantorel04.bmp", 0.6f, 1.2f, 2},
    {"Jupiter", "\\Vantorel05.bmp", 9.0f, 5.0f, 20},
    {"Saturn", "\\Vantorel07.bmp", 5.0f, 9.0f, 30},
    {"Uranus", "\\Vantorel08.bmp", 3.0f, 21.0f, 20},
    {"Neptune", "\\Vantorel09.bmp", 3.0f, 30.0f, 6},
    {"Pluto", "\\Vantorel10.bmp", 0.5f, 39.0f, 1},
    {"Stars", "\\Vantorel11.bmp", 1.0f, 0.0f, 0},
}};

struct RingConstants {
  int16_t body;
  d3d::D3DVECTOR scale;
  float pitch;
  d3d::D3DCOLORVALUE ambient;
};

inline constexpr std::array<RingConstants, 3> kRings = {{
    {kJupiter, {15, 1, 15}, 0, {0.9f, 0.9f, 0.9f, 0.5f}},
    {kSaturn, {9, 1, 9}, 0, {0.9f, 0.9f, 0.9f, 0.9f}},
    {kUranus, {6, 1, 6}, 85, {0.0f, 0.0f, 1.0f, 0.3f}},
}};

inline constexpr const char* kRingTextureFile = "\\Vantorel06.bmp";
inline constexpr const char* kMoonTextureFile = "\\Vantorel12.bmp";
inline constexpr float kUranusRoll = 85;
inline constexpr float kMoonScale = 0.25f;

inline float MoonOrbitRadius(float planetScale, int k) {
  return planetScale * 3 + 2.0f * float(k);
}

// The one uniform pseudo-random sequence of the program: values in [0, 1) as 32-bit
// floats, from a fixed seed, so every run starts with the same arrangement.
class RandomSequence {
 public:
  float Next() { return float(generator_() >> 8) * (1.0f / 16777216.0f); }

 private:
  std::mt19937 generator_{20260101u};
};
}  // namespace scene
