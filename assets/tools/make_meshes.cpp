// Writes the two mesh files the display loads beside the program:
//   Vantorel1.x  a sphere of radius 2.5 (normals, one longitude-latitude texture wrap)
//   Vantorel2.x  a flat ring in the x-z plane, radii 1.6 to 2.5, drawn from both sides
// Front faces are clockwise seen from outside, in left-handed coordinates.
// Usage: make_meshes <output folder>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// One vertex: position, unit normal and texture coordinates u, v, written to the three lists of
// the .x file in the same order.
struct V {
  double x, y, z, nx, ny, nz, u, v;
};
struct Mesh {
  std::vector<V> vertices;
  std::vector<int> triangles;  // three indices each
};

constexpr double kPi = 3.14159265358979323846;
constexpr double kSphereRadius = 2.5;
// The sphere has (14 + 1) × (24 + 1) = 375 vertices: the first and last columns coincide, so u
// runs from 0 to 1 without wrapping.
constexpr int kSlices = 24, kStacks = 14;
constexpr double kRingInner = 1.6, kRingOuter = 2.5;
constexpr int kRingSegments = 48;

Mesh Sphere() {
  Mesh m;
  for (int i = 0; i <= kStacks; ++i) {
    // theta 0 is the +y pole, so row i = 0 is the top and gets v = 0; the normal is the position
    // divided by the radius.
    double theta = kPi * i / kStacks;
    for (int j = 0; j <= kSlices; ++j) {
      double phi = 2 * kPi * j / kSlices;
      double nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta), nz = std::sin(theta) * std::sin(phi);
      m.vertices.push_back({kSphereRadius * nx, kSphereRadius * ny, kSphereRadius * nz, nx, ny, nz,
                            double(j) / kSlices, double(i) / kStacks});
    }
  }
  // Row-major index of grid point (stack i, slice j).
  auto at = [](int i, int j) { return i * (kSlices + 1) + j; };
  for (int i = 0; i < kStacks; ++i)
    for (int j = 0; j < kSlices; ++j) {
      // Every vertex of row 0 and of row kStacks sits on a pole, so the triangle that would have
      // two of them is dropped in the top and bottom bands: 24 × (2 × 14 − 2) = 624 triangles.
      if (i > 0) m.triangles.insert(m.triangles.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
      if (i < kStacks - 1) m.triangles.insert(m.triangles.end(), {at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
    }
  return m;
}

Mesh Ring() {
  Mesh m;
  for (int side = 0; side < 2; ++side) {
    // Each side has its own 2 × 49 vertices with the normal flipped, so the second side's indices
    // start after the first side's 98.
    int base = int(m.vertices.size());
    double ny = side == 0 ? 1 : -1;
    for (int j = 0; j <= kRingSegments; ++j) {
      double phi = 2 * kPi * j / kRingSegments;
      double c = std::cos(phi), s = std::sin(phi);
      double v = double(j) / kRingSegments;
      // Vertices alternate inner (even, u = 0) and outer (odd, u = 1); v goes once round the ring,
      // the seam duplicated at j = 48.
      m.vertices.push_back({kRingInner * c, 0, kRingInner * s, 0, ny, 0, 0, v});
      m.vertices.push_back({kRingOuter * c, 0, kRingOuter * s, 0, ny, 0, 1, v});
    }
    for (int j = 0; j < kRingSegments; ++j) {
      int inner = base + 2 * j, outer = inner + 1, inner2 = inner + 2, outer2 = inner + 3;
      if (side == 0) {  // seen from above
        m.triangles.insert(m.triangles.end(), {outer, inner, inner2, outer, inner2, outer2});
      } else {  // seen from below: the opposite winding
        m.triangles.insert(m.triangles.end(), {outer, inner2, inner, outer, outer2, inner2});
      }
    }
  }
  return m;
}

// Writes a DirectX text .x file: every list ends its last entry with a semicolon and the others
// with a comma. A file that cannot be opened ends the program with status 1.
void Write(const std::string& path, const char* name, const Mesh& m) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  const size_t n = m.vertices.size(), faces = m.triangles.size() / 3;
  std::fprintf(f, "xof 0302txt 0032\n\n");
  std::fprintf(f, "Mesh %s {\n %zu;\n", name, n);
  for (size_t i = 0; i < n; ++i)
    std::fprintf(f, " %.6f;%.6f;%.6f;%s\n", m.vertices[i].x, m.vertices[i].y, m.vertices[i].z, i + 1 < n ? "," : ";");
  std::fprintf(f, " %zu;\n", faces);
  for (size_t i = 0; i < faces; ++i)
    std::fprintf(f, " 3;%d,%d,%d;%s\n", m.triangles[3 * i], m.triangles[3 * i + 1], m.triangles[3 * i + 2],
                 i + 1 < faces ? "," : ";");
  // One white material, and every face gives index 0 into it.
  std::fprintf(f, "\n MeshMaterialList {\n  1;\n  %zu;\n", faces);
  for (size_t i = 0; i < faces; ++i) std::fprintf(f, "  0%s\n", i + 1 < faces ? "," : ";");
  std::fprintf(f, "  Material {\n   1.000000;1.000000;1.000000;1.000000;;\n   0.000000;\n"
                  "   0.000000;0.000000;0.000000;;\n   0.000000;0.000000;0.000000;;\n  }\n }\n");
  // Normals are per vertex, so the normals' face list repeats the position indices unchanged.
  std::fprintf(f, "\n MeshNormals {\n  %zu;\n", n);
  for (size_t i = 0; i < n; ++i)
    std::fprintf(f, "  %.6f;%.6f;%.6f;%s\n", m.vertices[i].nx, m.vertices[i].ny, m.vertices[i].nz, i + 1 < n ? "," : ";");
  std::fprintf(f, "  %zu;\n", faces);
  for (size_t i = 0; i < faces; ++i)
    std::fprintf(f, "  3;%d,%d,%d;%s\n", m.triangles[3 * i], m.triangles[3 * i + 1], m.triangles[3 * i + 2],
                 i + 1 < faces ? "," : ";");
  std::fprintf(f, " }\n\n MeshTextureCoords {\n  %zu;\n", n);
  for (size_t i = 0; i < n; ++i)
    std::fprintf(f, "  %.6f;%.6f;%s\n", m.vertices[i].u, m.vertices[i].v, i + 1 < n ? "," : ";");
  std::fprintf(f, " }\n}\n");
  std::fclose(f);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  Write(folder + "/Vantorel1.x", "Sphere", Sphere());
  Write(folder + "/Vantorel2.x", "Ring", Ring());
  return 0;
}
