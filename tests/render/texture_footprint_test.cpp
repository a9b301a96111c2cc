// The bound on how finely a draw samples its texture, against views whose texel-per-pixel
// scale is known: a square facing the eye, drawn at 1:1 it spans as many pixels as texels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/render_math.h"
#include "platform/render/texture_footprint.h"

using platform::gl::SamplesOnlyBaseLevel;
using platform::gl::Vertex;

namespace {
constexpr int kViewport = 512;

struct Square {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices{0, 1, 2, 2, 1, 3};
};

// A square of side `side` at depth `depth`, texture coordinates 0..1 across it.
Square FacingSquare(float side, float depth) {
  const float h = side / 2;
  return {{{{-h, h, depth}, {0, 0, -1}, {0, 0}},
           {{h, h, depth}, {0, 0, -1}, {1, 0}},
           {{-h, -h, depth}, {0, 0, -1}, {0, 1}},
           {{h, -h, depth}, {0, 0, -1}, {1, 1}}}};
}

// A 90-degree view: at depth d the viewport spans 2d units over kViewport pixels.
d3d::D3DMATRIX Projection() {
  d3d::D3DMATRIX p;
  d3d::D3DXMatrixPerspectiveFovLH(&p, float(M_PI / 2), 1.0f, 0.5f, 1000.0f);
  return p;
}

bool BaseOnly(const Square& s, const d3d::D3DMATRIX& wvp, int texels) {
  return SamplesOnlyBaseLevel(s.vertices.data(), s.vertices.size(), s.indices.data(), s.indices.size(), wvp,
                              kViewport, kViewport, texels, texels);
}
}  // namespace

TEST(TextureFootprint, ScaleDecidesWhetherTheBaseLevelSuffices) {
  // The square spans a quarter of the viewport (128 pixels) at depth 10 with side 5.
  const Square square = FacingSquare(5, 10);
  const d3d::D3DMATRIX wvp = Projection();
  struct Case {
    int texels;
    bool baseOnly;
  } cases[] = {{32, true}, {100, true}, {120, true}, {136, false}, {256, false}, {1024, false}};
  for (const Case& c : cases) EXPECT_EQ(BaseOnly(square, wvp, c.texels), c.baseOnly) << c.texels << " texels";
}

TEST(TextureFootprint, TiltedAwayTheTextureIsSqueezedAndTheBoundSaysSo) {
  Square square = FacingSquare(5, 10);
  const d3d::D3DMATRIX wvp = Projection();
  ASSERT_TRUE(BaseOnly(square, wvp, 64));
  // The same square turned almost edge-on: its far half shrinks on screen.
  for (Vertex& v : square.vertices) {
    const float y = v.position[1];
    v.position[1] = y * 0.05f;
    v.position[2] = 10 + y * 0.999f;
  }
  EXPECT_FALSE(BaseOnly(square, wvp, 64));
}

TEST(TextureFootprint, TrianglesOffScreenDoNotCountAndOnesAcrossTheEyeRefuse) {
  const d3d::D3DMATRIX wvp = Projection();
  Square beside = FacingSquare(5, 10);
  for (Vertex& v : beside.vertices) v.position[0] += 100;  // wholly right of the view
  EXPECT_TRUE(BaseOnly(beside, wvp, 4096));
  Square behind = FacingSquare(5, -10);  // wholly behind the eye
  EXPECT_TRUE(BaseOnly(behind, wvp, 4096));
  Square across = FacingSquare(5, 10);
  across.vertices[0].position[2] = -10;  // one corner behind the eye, the rest in view
  EXPECT_FALSE(BaseOnly(across, wvp, 8));
  Square bad = FacingSquare(5, 10);
  bad.indices[5] = 99;  // an index past the vertices
  EXPECT_FALSE(BaseOnly(bad, wvp, 8));
}
