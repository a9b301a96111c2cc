// Reading .x mesh files: good files keep what they hold, bad ones fail quickly and cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include <algorithm>
#include <array>

#include "platform/render/x_mesh_file.h"
#include "platform/render/x_mesh_reader.h"
#include "tests/support/temp_dir.h"

using namespace platform::mesh;

namespace {
// Builds a text .x tetrahedron with the given face list and `materials` materials: faces 0 to 2
// use material 0 and the last face uses materials - 1. With 3 materials, subset 0 holds 9 indices
// and subset 2 holds 3. Each material has diffuse 1, 0.5, 0.25, 1 and texture "tex<i>.bmp".
std::string Tetrahedron(bool normals, const std::string& faces = "3;0,1,2;, 3;0,3,1;, 3;1,3,2;, 3;2,3,0;;",
                        int materials = 1) {
  std::string x = "xof 0302txt 0032\nMesh T {\n 4;\n 0.0;1.0;0.0;, 1.0;-1.0;-1.0;, -1.0;-1.0;-1.0;, 0.0;-1.0;1.0;;\n 4;\n " +
                  faces + "\n MeshMaterialList { " + std::to_string(materials) + "; 4; 0,0,0," +
                  std::to_string(materials - 1) + ";;";
  for (int i = 0; i < materials; ++i)
    x += " Material { 1.0;0.5;0.25;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"tex" +
         std::to_string(i) + ".bmp\"; } }";
  x += " }\n";
  // The normal faces reuse the mesh's face list, so they index the four normals just as the faces
  // index the four positions; all normals are (0, 1, 0).
  if (normals) x += " MeshNormals { 4; 0.0;1.0;0.0;, 0.0;1.0;0.0;, 0.0;1.0;0.0;, 0.0;1.0;0.0;; 4; " + faces + " }\n";
  x += "}\n";
  return x;
}

// Writes the bytes to m.x in a fresh temp dir and loads through that path, as a file from disk
// would be.
bool Load(const std::string& bytes, XMeshFile* out, std::string* why) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "m.x", bytes);
  return LoadXMeshFile(dir / "m.x", out, why);
}

// A mesh's triangles as the values of their corners, per subset.
using Triangle = std::array<float, 24>;
// Walks each subset in steps of 3 from firstIndex and copies 8 values per corner (position,
// normal, uv) into 24 floats. The condition i + 2 < end drops a trailing partial triangle: subset
// {0, 6} gives triangles starting at indices 0 and 3.
std::vector<std::vector<Triangle>> TrianglesBySubset(const MeshData& m) {
  std::vector<std::vector<Triangle>> out;
  for (const MeshData::Subset& s : m.subsets) {
    std::vector<Triangle> triangles;
    for (uint32_t i = s.firstIndex; i + 2 < s.firstIndex + s.indexCount; i += 3) {
      Triangle t;
      for (int k = 0; k < 3; ++k) {
        const Vertex& v = m.vertices[m.indices[i + uint32_t(k)]];
        const float values[8] = {v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2], v.uv[0], v.uv[1]};
        std::copy(values, values + 8, t.begin() + 8 * k);
      }
      triangles.push_back(t);
    }
    out.push_back(triangles);
  }
  return out;
}

// The triangles of a that no triangle of b matches (corner for corner, to the last digits a
// float parser may round differently), per subset; -1 for a different number of subsets.
int UnmatchedTriangles(const MeshData& a, const MeshData& b) {
  // Matching is greedy: each triangle of a takes the first unused triangle of b that agrees in all
  // 24 values, in order, so the corner order inside a triangle counts while triangle order does
  // not.
  auto as = TrianglesBySubset(a), bs = TrianglesBySubset(b);
  if (as.size() != bs.size()) return -1;
  int unmatched = 0;
  for (size_t s = 0; s < as.size(); ++s) {
    std::vector<bool> used(bs[s].size(), false);
    // Triangles of b beyond a's count can never be matched and are counted here: a with 2 and b
    // with 3 adds 1, plus any of a's 2 left unmatched.
    unmatched += int(bs[s].size() > as[s].size() ? bs[s].size() - as[s].size() : 0);
    for (const Triangle& t : as[s]) {
      bool found = false;
      for (size_t j = 0; j < bs[s].size() && !found; ++j) {
        if (used[j]) continue;
        // Each value may differ by 1e-4 at most.
        found = std::equal(t.begin(), t.end(), bs[s][j].begin(), [](float x, float y) { return std::abs(x - y) <= 1e-4f; });
        if (found) used[j] = true;
      }
      unmatched += !found;
    }
  }
  return unmatched;
}
}  // namespace

// Three materials give three subsets, and the texture name, diffuse and normal flag come straight
// from the file.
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
  // The vertex at (0, -1, 1) with its stored normal is searched for among all vertices rather than
  // indexed, so the test does not depend on vertex order.
  for (const Vertex& v : m.mesh.vertices)
    found |= v.position[0] == 0.0f && v.position[1] == -1.0f && v.position[2] == 1.0f && v.normal[1] == 1.0f;
  EXPECT_TRUE(found);
}

// The four positions average to (0, -0.5, -0.25): x (0 + 1 - 1 + 0) / 4, y (1 - 1 - 1 - 1) / 4, z
// (0 - 1 - 1 + 1) / 4. An outward normal points away from that centre, so its dot product with the
// offset is positive.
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

// Each case must fail and also leave a non-empty reason in `why`.
TEST(XMeshFile, BadFilesFailCleanly) {
  std::string good = Tetrahedron(true);
  std::string deep = "xof 0302txt 0032\n";
  // 100000 frames opened and never closed.
  for (int i = 0; i < 100000; ++i) deep += "Frame f {";
  // A 16-byte binary header, then a 2-byte token and a 4-byte count appended in host byte order.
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
         // The space before the first material is replaced by " 9 ", leaving a bare value ahead of
         // it.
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

// The program's two files, and a file of frames with their transforms, polygons and a
// material defined at the top and named in the mesh.
TEST(XMeshFile, ReadsTheProgramsMeshesAndFramedFiles) {
  struct Expected {
    const char* file;
    size_t vertices, indices;
  } program[] = {{TESSARIN_SOURCE_DIR "/assets/meshes/Vantorel1.x", 373, 1872},
                 {TESSARIN_SOURCE_DIR "/assets/meshes/Vantorel2.x", 196, 576}};
  for (const Expected& e : program) {
    XMeshFile m;
    std::string why;
    ASSERT_TRUE(LoadXMeshFile(e.file, &m, &why)) << e.file << ": " << why;
    EXPECT_EQ(m.mesh.vertices.size(), e.vertices) << e.file;
    EXPECT_EQ(m.mesh.indices.size(), e.indices) << e.file;
    EXPECT_TRUE(m.mesh.hasNormals && m.mesh.hasTexCoords) << e.file;
    ASSERT_EQ(m.materials.materials.size(), 1u) << e.file;
    EXPECT_EQ(m.materials.materials[0].Diffuse.r, 1.0f) << e.file;
    // A material with no texture gives one empty name rather than no entry.
    EXPECT_EQ(m.materials.textureNames, std::vector<std::string>{""}) << e.file;
  }
  XMeshFile ring;
  std::string why;
  ASSERT_TRUE(LoadXMeshFile(program[1].file, &ring, &why));
  // Vertex 2 of the ring file is checked against values from that file, within float-parsing
  // tolerance.
  EXPECT_NEAR(ring.mesh.vertices[2].position[0], 1.58631f, 1e-5);
  EXPECT_NEAR(ring.mesh.vertices[2].uv[1], 0.020833f, 1e-6);

  XMeshFile framed;
  ASSERT_TRUE(Load("xof 0302txt 0032\n"
      "Material Shared { 0.2;0.4;0.6;1.0;; 5.0; 1.0;1.0;1.0;; 0.0;0.0;0.0;; TextureFilename { \"s.bmp\"; } }\n"
      "Frame Outer {\n FrameTransformMatrix { 2.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 5.0,0.0,0.0,1.0;; }\n"
      " Frame Inner {\n  FrameTransformMatrix { 0.0,1.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,3.0,1.0;; }\n"
      "  Mesh Quad { 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;; 1; 4;0,1,2,3;;\n"
      "   MeshNormals { 1; 0.0;0.0;-1.0;; 1; 4;0,0,0,0;; }\n"
      "   MeshTextureCoords { 4; 0.0;1.0;, 1.0;1.0;, 1.0;0.0;, 0.0;0.0;; }\n"
      "   MeshMaterialList { 1; 1; 0;; { Shared } }\n  }\n }\n}\n", &framed, &why)) << why;
  ASSERT_EQ(framed.materials.materials.size(), 1u);
  EXPECT_FLOAT_EQ(framed.materials.materials[0].Diffuse.b, 0.6f);
  EXPECT_FLOAT_EQ(framed.materials.materials[0].Power, 5.0f);
  EXPECT_EQ(framed.materials.textureNames, std::vector<std::string>{"s.bmp"});
  // The quad as two triangles, each corner placed by the inner frame (a quarter turn, 3 along
  // z), then the outer (x doubled, 5 along x).
  MeshData expected;
  // One subset: first index 0, 6 indices, the quad as two triangles.
  expected.subsets.push_back({0, 6});
  // Quad corner (1, 0, 0) with uv (1, 1): the inner rows give 1 * (0, 1, 0) + (0, 0, 3) = (0, 1,
  // 3), then the outer gives (0 * 2 + 5, 1, 3) = (5, 1, 3). Corner (1, 1, 0) gives (-1, 1, 3),
  // then (3, 1, 3).
  const float corners[4][5] = {{5, 0, 3, 0, 1}, {5, 1, 3, 1, 1}, {3, 1, 3, 1, 0}, {3, 0, 3, 0, 0}};
  for (const auto& c : corners) {
    Vertex v{};
    v.position[0] = c[0], v.position[1] = c[1], v.position[2] = c[2];
    // A turn about z and a stretch along x leave the normal along z, so the one stored normal (0,
    // 0, -1) stays as it is.
    v.normal[2] = -1;
    v.uv[0] = c[3], v.uv[1] = c[4];
    expected.vertices.push_back(v);
  }
  // Since corner order inside a triangle counts, the loader must split the quad as 0, 1, 2 and 0,
  // 2, 3.
  expected.indices = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(UnmatchedTriangles(framed.mesh, expected), 0);
  // Exactly 6 indices, because TrianglesBySubset would silently drop a leftover partial triangle.
  EXPECT_EQ(framed.mesh.indices.size(), 6u);
}
