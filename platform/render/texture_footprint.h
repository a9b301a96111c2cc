// How finely a draw samples its texture, bounded before drawing.
//
// A mipmapped texture sampled at no more than one texel per pixel always reads its base
// level: the level-of-detail is at most zero, so the magnification filter (or, for a
// level-of-detail up to one half, the nearest level, level 0) applies. Such a draw gives the
// same pixels with the mip levels hidden, and a software rasteriser then skips the per-pixel
// level selection, which is a large part of the cost of a full-screen textured backdrop.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/render/gl_renderer.h"

namespace platform::gl {
// True when every triangle indices[0 .. count) of vertices that can reach the viewport samples
// a texture of textureWidth x textureHeight texels at no more than one texel per pixel in
// either screen direction, wherever a rasteriser may take a difference of its coordinates
// (inside the triangle and a few pixels around it). worldViewProjection takes row vectors to
// clip space with z in [0, w]. False when that cannot be shown, e.g. a triangle crossing the
// plane of the eye, or one seen so nearly edge-on that its texture is squeezed.
bool SamplesOnlyBaseLevel(const Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t count,
                          const d3d::D3DMATRIX& worldViewProjection, int viewportWidth, int viewportHeight,
                          int textureWidth, int textureHeight);
}  // namespace platform::gl
