// Comparing vectors within float rounding.
#pragma once
#include <gtest/gtest.h>

#include "platform/render/render_types.h"

namespace testsupport {
inline void ExpectNear(const d3d::D3DVECTOR& a, const d3d::D3DVECTOR& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
}  // namespace testsupport
