#include "platform/render/texture_footprint.h"

#include <algorithm>
#include <cmath>

namespace platform::gl {
using d3d::D3DMATRIX;

namespace {
// Pixels around a triangle whose texture coordinates a rasteriser may still compute: the rest
// of the 2 x 2 quads and 4 x 4 blocks it shades, whose differences give the level-of-detail.
constexpr double kReach = 8;
// One texel per pixel is a level-of-detail of 0: half a level below the first point at which a
// nearest-level filter would leave the base level, room for approximated logarithms.
constexpr double kMaxTexelsPerPixel = 1.0;

struct ClipPoint {
  double x, y, z, w, u, v;
};

ClipPoint ToClip(const Vertex& v, const D3DMATRIX& m) {
  double p[4];
  for (int c = 0; c < 4; ++c)
    p[c] = double(v.position[0]) * m.m(0, c) + double(v.position[1]) * m.m(1, c) +
           double(v.position[2]) * m.m(2, c) + m.m(3, c);
  return {p[0], p[1], p[2], p[3], v.uv[0], v.uv[1]};
}

// All three corners beyond one plane of the view volume: the triangle makes no pixel.
bool WhollyOutside(const ClipPoint* t) {
  auto all = [t](auto beyond) { return beyond(t[0]) && beyond(t[1]) && beyond(t[2]); };
  return all([](const ClipPoint& p) { return p.x > p.w; }) || all([](const ClipPoint& p) { return p.x < -p.w; }) ||
         all([](const ClipPoint& p) { return p.y > p.w; }) || all([](const ClipPoint& p) { return p.y < -p.w; }) ||
         all([](const ClipPoint& p) { return p.z < 0; }) || all([](const ClipPoint& p) { return p.z > p.w; });
}

// A quantity that is linear over the screen, from its values at a triangle's three corners.
struct Linear {
  double x0, y0, at0, dx, dy;
  double At(double x, double y) const { return at0 + dx * (x - x0) + dy * (y - y0); }
};

class ScreenTriangle {
 public:
  ScreenTriangle(const double* X, const double* Y) : X_(X), Y_(Y) {
    ex1_ = X[1] - X[0], ey1_ = Y[1] - Y[0], ex2_ = X[2] - X[0], ey2_ = Y[2] - Y[0];
    det_ = ex1_ * ey2_ - ex2_ * ey1_;
  }
  double Area2() const { return det_; }
  Linear Interpolate(const double* f) const {
    const double f1 = f[1] - f[0], f2 = f[2] - f[0];
    return {X_[0], Y_[0], f[0], (f1 * ey2_ - f2 * ey1_) / det_, (ex1_ * f2 - ex2_ * f1) / det_};
  }

 private:
  const double *X_, *Y_;
  double ex1_, ey1_, ex2_, ey2_, det_;
};

// Perspective-correct coordinate c = r / q, with r = c / w and q = 1 / w linear on the screen:
// its slope along one axis is (r' q - r q') / q^2, whose numerator is itself linear, so over a
// rectangle it is largest at a corner.
double MaxSlope(const Linear& r, const Linear& q, bool alongX, const double (&xs)[2], const double (&ys)[2],
                double qMin) {
  const double rSlope = alongX ? r.dx : r.dy, qSlope = alongX ? q.dx : q.dy;
  double numerator = 0;
  for (double x : xs)
    for (double y : ys) numerator = std::max(numerator, std::fabs(rSlope * q.At(x, y) - r.At(x, y) * qSlope));
  return numerator / (qMin * qMin);
}

bool TriangleWithinBound(const ClipPoint* t, double width, double height, double texW, double texH) {
  if (WhollyOutside(t)) return true;
  double X[3], Y[3], q[3], ru[3], rv[3];
  for (int i = 0; i < 3; ++i) {
    if (!(t[i].w > 1e-6)) return false;  // reaches the plane of the eye: no projection to bound
    q[i] = 1 / t[i].w;
    X[i] = (t[i].x * q[i] + 1) * 0.5 * width;
    Y[i] = (1 - t[i].y * q[i]) * 0.5 * height;
    ru[i] = t[i].u * q[i];
    rv[i] = t[i].v * q[i];
  }
  const ScreenTriangle screen(X, Y);
  if (screen.Area2() == 0) return true;  // no area, no pixel
  if (!(std::fabs(screen.Area2()) > 1e-6)) return false;
  // The rectangle where the triangle's coordinates may be evaluated, clipped to the viewport.
  const double xs[2] = {std::max(*std::min_element(X, X + 3), 0.0) - kReach,
                        std::min(*std::max_element(X, X + 3), width) + kReach};
  const double ys[2] = {std::max(*std::min_element(Y, Y + 3), 0.0) - kReach,
                        std::min(*std::max_element(Y, Y + 3), height) + kReach};
  if (xs[0] > xs[1] || ys[0] > ys[1]) return true;  // beside the viewport
  const Linear Q = screen.Interpolate(q), U = screen.Interpolate(ru), V = screen.Interpolate(rv);
  double qMin = Q.At(xs[0], ys[0]);
  for (double x : xs)
    for (double y : ys) qMin = std::min(qMin, Q.At(x, y));
  if (!(qMin > 0)) return false;
  for (bool alongX : {true, false}) {
    const double texels =
        MaxSlope(U, Q, alongX, xs, ys, qMin) * texW + MaxSlope(V, Q, alongX, xs, ys, qMin) * texH;
    if (!(texels <= kMaxTexelsPerPixel)) return false;
  }
  return true;
}
}  // namespace

bool SamplesOnlyBaseLevel(const Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t count,
                          const D3DMATRIX& worldViewProjection, int viewportWidth, int viewportHeight,
                          int textureWidth, int textureHeight) {
  for (size_t i = 0; i + 2 < count; i += 3) {
    ClipPoint corners[3];
    for (int k = 0; k < 3; ++k) {
      if (indices[i + k] >= vertexCount) return false;
      corners[k] = ToClip(vertices[indices[i + k]], worldViewProjection);
    }
    if (!TriangleWithinBound(corners, viewportWidth, viewportHeight, textureWidth, textureHeight)) return false;
  }
  return true;
}
}  // namespace platform::gl
