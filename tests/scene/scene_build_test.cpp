/*
 * Checks the scene builder and the mesh loader against a recording fixture. After
 * SceneFixture::Build, the catalogue of eleven bodies is compared with fixed values: their moons,
 * rings and materials. Texture loads are counted from the fixture's call log. Missing pictures or
 * meshes are injected through the fixture's d3dx fields to see where building stops and what
 * LoadMeshes returns. Each mesh case starts from a fresh fixture, because a failure leaves its
 * mark in fields.Meshes.
 */
#include <gtest/gtest.h>

#include "tests/support/scene_fixture.h"

using namespace d3d;
using testsupport::SceneFixture;

TEST(BuildScene, FillsTheCatalogue) {
  SceneFixture f;
  f.Build();
  auto& b = f.fields.Bodies;
  ASSERT_EQ(b.size(), 11u);
  EXPECT_EQ(b[0].Name, "Sun");
  EXPECT_EQ(b[10].Name, "Stars");
  EXPECT_EQ(b[6].Scale, (D3DVECTOR{5, 5, 5}));
  EXPECT_EQ(b[9].OrbitRadius, 39);
  ASSERT_EQ(b[5].Moons->size(), 20u);
  // Moon k sits at 27 + 2k, so the twenty moons run from radius 29 to 67 in steps of two.
  for (int k = 1; k <= 20; ++k) EXPECT_EQ((*b[5].Moons)[k - 1].OrbitRadius, 27 + 2 * k);
  ASSERT_EQ(b[6].Moons->size(), 30u);
  EXPECT_EQ(b[6].Moons->front().OrbitRadius, 17);
  EXPECT_EQ(b[6].Moons->back().OrbitRadius, 75);
  EXPECT_FLOAT_EQ(b[4].Moons->at(0).OrbitRadius, 3.8f);
  EXPECT_FLOAT_EQ(b[9].Moons->at(0).OrbitRadius, 3.5f);
  // These bodies carry no moon list at all rather than an empty one, which has_value tells apart.
  for (int i : {0, 1, 2, 10}) EXPECT_FALSE(b[i].Moons.has_value()) << i;
  EXPECT_EQ(b[7].RotRoll, 85);
  EXPECT_EQ(b[7].RingPitch, 85);
  EXPECT_EQ(b[7].RingMaterial.Ambient, (D3DCOLORVALUE{0, 0, 1, 0.3f}));
  EXPECT_EQ(b[7].RingMaterial.Diffuse, (D3DCOLORVALUE{1, 1, 1, 1}));
  // A body without a ring material of its own compares equal to the shared BodyMaterial, whose
  // ambient is white and specular zero.
  EXPECT_EQ(b[3].RingMaterial, f.fields.BodyMaterial);
  EXPECT_EQ(f.fields.BodyMaterial.Ambient, (D3DCOLORVALUE{1, 1, 1, 1}));
  EXPECT_EQ(f.fields.BodyMaterial.Specular, (D3DCOLORVALUE{}));
  // Starting angles may vary, but each must lie in [0, 360).
  for (auto& body : b) EXPECT_TRUE(body.OrbitAngle >= 0 && body.OrbitAngle < 360);
}

TEST(BuildScene, LoadsEveryTextureOnceEachWithItsOwnObject) {
  SceneFixture f;
  f.Build();
  SceneFixture g;
  g.fields.Device = &g.device;
  // The device is wired in by hand and BuildScene is called with "/prog" for both folders, so
  // g.log holds the texture loads of exactly one build.
  scene::BuildScene(g.fields, g.random, "/prog", "/prog");
  EXPECT_EQ(g.log.Count("CreateTextureFromFile "), 94u);
  EXPECT_EQ(g.log.Count("CreateTextureFromFile Vantorel06.bmp"), 3u);
  // Eighty of the 94 loads are this one moon picture, so each moon gets its own texture object
  // rather than sharing one.
  EXPECT_EQ(g.log.Count("CreateTextureFromFile Vantorel12.bmp"), 80u);
  EXPECT_EQ(g.log.Count("CreateTextureFromFile Vantorel07.bmp"), 1u);
  EXPECT_NE(g.fields.Bodies[5].RingTexture, g.fields.Bodies[6].RingTexture);
  EXPECT_EQ(std::dynamic_pointer_cast<testsupport::RecordingTexture>(g.fields.Bodies[6].Texture)->name,
            "Vantorel07.bmp");
}

TEST(BuildScene, TwoRunsStartWithTheSameArrangement) {
  SceneFixture a, b;
  a.Build();
  b.Build();
  // Identical angles from two fresh fixtures mean the fixture's random source starts from the same
  // state each time.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(a.fields.Bodies[i].OrbitAngle, b.fields.Bodies[i].OrbitAngle);
  EXPECT_EQ(a.fields.Bodies[6].Moons->at(7).OrbitAngle, b.fields.Bodies[6].Moons->at(7).OrbitAngle);
}

TEST(BuildScene, AMissingPictureStopsTheBuildAtThatBody) {
  SceneFixture f;
  // With this picture missing, Mars (body 4) is still named, but bodies 5 to 10 keep default
  // values: empty name, radius 0, scale 1, null texture. No body has moons, not even the ones
  // before the failure.
  f.d3dx.missingFiles = {"Vantorel05.bmp"};
  f.Build();
  auto& b = f.fields.Bodies;
  EXPECT_EQ(b[4].Name, "Mars");
  for (int i = 5; i <= 10; ++i) {
    EXPECT_EQ(b[i].Name, "") << i;
    EXPECT_EQ(b[i].OrbitRadius, 0) << i;
    EXPECT_EQ(b[i].Scale, (D3DVECTOR{1, 1, 1})) << i;
    EXPECT_EQ(b[i].Texture, nullptr) << i;
  }
  for (auto& body : b) EXPECT_FALSE(body.Moons.has_value());
  EXPECT_TRUE(f.fields.Camera);  // the camera set-up still runs
}

TEST(LoadMeshes, RecordsAndFailures) {
  {  // three materials: three subsets; textures relative to the folder
    SceneFixture f;
    f.d3dx.meshFiles["Vantorel1.x"].textureNames = {"", "sub\\a.bmp", ""};
    // Only the non-empty texture name is loaded, by its file part a.bmp; a matching vertex format
    // needs no clone.
    EXPECT_TRUE(scene::LoadMeshes(f.fields, "/prog"));
    const scene::MeshRecord& m = f.fields.Meshes[0];
    EXPECT_EQ(m.MaterialCount, 3);
    EXPECT_EQ(f.log.Count("CreateTextureFromFileEx a.bmp"), 1u);
    EXPECT_EQ(f.log.Count("CloneMeshFVF"), 0u);
  }
  {  // another vertex format is converted and its normals recomputed
    SceneFixture f;
    f.d3dx.meshFiles["Vantorel1.x"].fvf = D3DFVF_XYZ | D3DFVF_TEX1;
    EXPECT_TRUE(scene::LoadMeshes(f.fields, "/prog"));
    // A different vertex format costs one clone and one normal computation and ends as
    // kFvfPositionNormalTex1.
    EXPECT_EQ(f.log.Count("CloneMeshFVF Vantorel1.x 544 274"), 1u);
    EXPECT_EQ(f.log.Count("ComputeNormals"), 1u);
    EXPECT_EQ(f.fields.Meshes[0].Mesh->GetFVF(), kFvfPositionNormalTex1);
  }
  {  // no body mesh file (or one that cannot be read): the mesh the program carries, then the ring file
    SceneFixture f;
    f.d3dx.meshFiles.erase("Vantorel1.x");
    EXPECT_TRUE(scene::LoadMeshes(f.fields, "/prog"));
    EXPECT_EQ(f.log.Count("LoadMeshFromXInMemory 544"), 1u);
    EXPECT_EQ(f.fields.Meshes[0].MaterialCount, 1);
    EXPECT_EQ(f.log.Count("LoadMeshFromX Vantorel2.x"), 1u);
  }
  {  // neither the file nor the carried mesh: the ring mesh is not attempted
    SceneFixture f;
    f.d3dx.meshFiles.erase("Vantorel1.x");
    f.d3dx.builtInFails = true;
    EXPECT_FALSE(scene::LoadMeshes(f.fields, "/prog"));
    // A MaterialCount of -999 marks the failed mesh, and the ring mesh stays null.
    EXPECT_EQ(f.fields.Meshes[0].MaterialCount, -999);
    EXPECT_FALSE(f.fields.Meshes[1].Mesh);
    EXPECT_EQ(f.log.Count("LoadMeshFromX Vantorel2.x"), 0u);
  }
  {  // a texture named by the file that cannot be loaded fails the mesh
    SceneFixture f;
    f.d3dx.meshFiles["Vantorel2.x"].textureNames = {"gone.bmp"};
    f.d3dx.missingFiles = {"gone.bmp"};
    EXPECT_FALSE(scene::LoadMeshes(f.fields, "/prog"));
    EXPECT_EQ(f.fields.Meshes[1].MaterialCount, -999);
  }
  {  // no mesh at all does not keep the textures from loading, and nothing is drawn with it
    SceneFixture f;
    f.d3dx.meshFiles.clear();
    f.d3dx.builtInFails = true;
    // Even with no mesh, the build still reaches the last body, and a frame draws no subset but
    // still ends with Present.
    f.Build();
    EXPECT_EQ(f.fields.Bodies[10].Name, "Stars");
    f.Frame();
    EXPECT_EQ(f.log.Count("DrawSubset"), 0u);
    EXPECT_EQ(f.log.calls.back(), "Present");
  }
}
