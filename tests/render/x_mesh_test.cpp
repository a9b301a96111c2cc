// Reading .x mesh files: good files keep what they hold, bad ones fail quickly and cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/render/x_mesh_file.h"
#include "tests/support/temp_dir.h"

using namespace platform::gl;

namespace {
std::string Tetrahedron(bool normals, const std::string& faces = "3;0,1,2;, 3;0,3,1;, 3;1,3,2;, 3;2,3,0;;",
                        int materials = 1) {
  std::string x = "xof 0302txt 0032\nMesh T {\n 4;\n 0.0;1.0;0.0;, 1.0;-1.0;-1.0;, -1.0;-1.0;-1.0;, 0.0;-1.0;1.0;;\n 4;\n " +
                  faces + "\n MeshMaterialList { " + std::to_string(materials) + "; 4; 0,0,0," +
                  std::to_string(materials - 1) + ";;";
  for (int i = 0; i < materials; ++i)
    x += " Material { 1.0;0.5;0.25;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"tex" +
         std::to_string(i) + ".bmp\"; } }";
  x += " }\n";
  if (normals) x += " MeshNormals { 4; 0.0;1.0;0.0;, 0.0;1.0;0.0;, 0.0;1.0;0.0;, 0.0;1.0;0.0;; 4; " + faces + " }\n";
  x += "}\n";
  return x;
}

bool Load(const std::string& bytes, XMeshFile* out, std::string* why) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "m.x", bytes);
  return LoadXMeshFile(dir / "m.x", out, why);
}
}  // namespace

TEST(XMeshFile, KeepsWhatAGoodFileHolds) {
  XMeshFile m;
  std::string why;
  ASSERT_TRUE(Load(Tetrahedron(true, "3;0,1,2;, 3;0,3,1;, 3;1,3,2;, 3;2,3,0;;", 3), &m, &why)) << why;
  EXPECT_TRUE(m.mesh.hasNormals);
  EXPECT_EQ(m.materials.materials.size(), 3u);
  EXPECT_EQ(m.mesh.subsets.size(), 3u);
  EXPECT_EQ(m.mesh.subsets[0].indexCount, 9u);
  EXPECT_EQ(m.mesh.subsets[2].indexCount, 3u);
  EXPECT_EQ(m.materials.textureNames[1], "tex1.bmp");
  EXPECT_FLOAT_EQ(m.materials.materials[0].Diffuse.g, 0.5f);
  // The file's own coordinates and normals, not converted.
  bool found = false;
  for (const Vertex& v : m.mesh.vertices)
    found |= v.position[0] == 0.0f && v.position[1] == -1.0f && v.position[2] == 1.0f && v.normal[1] == 1.0f;
  EXPECT_TRUE(found);
}

TEST(XMeshFile, MissingNormalsAreComputedPointingOutwards) {
  XMeshFile m;
  std::string why;
  ASSERT_TRUE(Load(Tetrahedron(false), &m, &why)) << why;
  EXPECT_FALSE(m.mesh.hasNormals);
  ComputeVertexNormals(m.mesh);
  for (const Vertex& v : m.mesh.vertices) {
    float centre[3] = {0, -0.5f, -0.25f};
    float out = 0;
    for (int k = 0; k < 3; ++k) out += (v.position[k] - centre[k]) * v.normal[k];
    EXPECT_GT(out, 0) << "an inward normal";
  }
  // The sphere the program carries: outward normals as stored, and as recomputed.
  ASSERT_TRUE(LoadXMeshFile(TESSARIN_SOURCE_DIR "/assets/meshes/Vantorel1.x", &m, &why)) << why;
  MeshData recomputed = m.mesh;
  ComputeVertexNormals(recomputed);
  for (size_t i = 0; i < m.mesh.vertices.size(); i += 7) {
    const Vertex& v = recomputed.vertices[i];
    float dot = v.position[0] * v.normal[0] + v.position[1] * v.normal[1] + v.position[2] * v.normal[2];
    EXPECT_GT(dot, 0);
  }
}

TEST(XMeshFile, BadFilesFailCleanly) {
  std::string good = Tetrahedron(true);
  std::string deep = "xof 0302txt 0032\n";
  for (int i = 0; i < 100000; ++i) deep += "Frame f {";
  std::string binaryHuge("xof 0302bin 0032", 16);
  uint16_t token = 7;  // a float list that declares far more than the file holds
  uint32_t count = 100000000;
  binaryHuge.append(reinterpret_cast<const char*>(&token), 2);
  binaryHuge.append(reinterpret_cast<const char*>(&count), 4);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"garbage", "not a mesh file at all, but long enough"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"compressed", "xof 0302tzip0032 xxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"absurd vertex count", "xof 0302txt 0032\nMesh M { 100000000; 0.0;0.0;0.0;; 1; 3;0,0,0;; }\n"},
      {"face index past the vertices", Tetrahedron(true, "3;0,1,2;, 3;0,3,1;, 3;1,3,2;, 3;2,3,9;;")},
      {"material index past the materials", Tetrahedron(false, "3;0,1,2;, 3;0,3,1;, 3;1,3,2;, 3;2,3,0;;", 1).replace(
                                                 Tetrahedron(false).find("0,0,0,0;;"), 9, "0,0,0,5;;")},
      {"a stray value before a material", [] {
         std::string x = Tetrahedron(false);
         return x.replace(x.find(" Material {"), 1, " 9 ");
       }()},
      {"deep nesting", deep},
      {"binary list longer than the file", binaryHuge},
  };
  for (const Case& c : cases) {
    XMeshFile m;
    std::string why;
    EXPECT_FALSE(Load(c.bytes, &m, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// The parser library is mapped only while a file is read: a run keeps none of it.
TEST(XMeshFile, TheParserIsUnloadedOnceTheFileIsRead) {
  auto parserMapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find("libassimp") != std::string::npos) return true;
    return false;
  };
  XMeshFile m;
  std::string why;
  ASSERT_TRUE(Load(Tetrahedron(true), &m, &why)) << why;
  EXPECT_FALSE(Load("xof 0302txt 0032\nFrame F { }\n", &m, &why));  // a file the parser refuses too
  EXPECT_FALSE(parserMapped());
}
