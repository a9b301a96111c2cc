/*
 * Emulates a Direct3D-style fixed-function device on OpenGL. Renderer stores transforms, a few
 * render states, one light, a material and a texture, and turns them into GL state and uniforms of
 * one GLSL program just before each indexed draw. Initialise must succeed before anything is
 * drawn: it links the scene and screen-image programs, through a program-binary cache when one is
 * given, and makes a 1x1 white texture and a unit quad. Mesh data reach GL buffers lazily and are
 * uploaded again when the caller's version changes; a bounding sphere computed at upload lets
 * draws outside the frustum be skipped. Textures are made by static functions, with mip levels
 * taken from or saved to a cache, and a per-draw shortcut can cap the bound texture at its base
 * level.
 */
#include "platform/render/gl_renderer.h"

#include "platform/render/mip_cache.h"
#include "platform/render/program_cache.h"
#include "platform/render/texture_footprint.h"
#include "platform/system/debug_log.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace platform::gl {
using namespace d3d;

namespace {
// Any chain of levels is shorter than this, so setting the maximum level back to it exposes every
// level again.
constexpr GLint kAllLevels = 1000;  // OpenGL's initial highest level

// Per-vertex lighting as the fixed-function pipeline does it: a point light with a
// Range cut-off and attenuation, global ambient times material ambient, the
// material's diffuse alpha as the vertex alpha; normals renormalised after the world
// transform, so a scaled body is lit like one of scale 1. With lighting off the
// vertex colour is white. Clip z is moved from [0, w] to OpenGL's [-w, w].
const char* kVertexShader = R"(
#version 120
attribute vec3 aPosition;
attribute vec3 aNormal;
attribute vec2 aTexCoord;
uniform mat4 uWorld;
uniform mat4 uView;
uniform mat4 uProjection;
uniform bool uLighting;
uniform bool uLightOn;
uniform vec3 uLightPosition;
uniform vec4 uLightDiffuse;
uniform vec4 uLightAmbient;
uniform float uLightRange;
uniform vec3 uAttenuation;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform vec4 uGlobalAmbient;
varying vec4 vColor;
varying vec2 vTexCoord;
void main() {
  vec4 world = uWorld * vec4(aPosition, 1.0);
  vec4 clip = uProjection * (uView * world);
  gl_Position = vec4(clip.x, clip.y, 2.0 * clip.z - clip.w, clip.w);
  vTexCoord = aTexCoord;
  if (!uLighting) {
    vColor = vec4(1.0);
    return;
  }
  vec3 n = (uWorld * vec4(aNormal, 0.0)).xyz;
  float len = length(n);
  n = len > 0.0 ? n / len : n;
  vec3 color = uMatEmissive.rgb + uMatAmbient.rgb * uGlobalAmbient.rgb;
  if (uLightOn) {
    vec3 toLight = uLightPosition - world.xyz;
    float d = length(toLight);
    if (d <= uLightRange) {
      float att = 1.0 / max(uAttenuation.x + uAttenuation.y * d + uAttenuation.z * d * d, 1e-6);
      float lambert = d > 0.0 ? max(dot(n, toLight / d), 0.0) : 0.0;
      color += (uMatDiffuse.rgb * uLightDiffuse.rgb * lambert + uMatAmbient.rgb * uLightAmbient.rgb) * att;
    }
  }
  vColor = vec4(clamp(color, 0.0, 1.0), clamp(uMatDiffuse.a, 0.0, 1.0));
}
)";

// Textured, the fragment takes the texture's alpha and drops the vertex alpha (the material's
// diffuse alpha); untextured, it takes the vertex colour with that alpha.
const char* kFragmentShader = R"(
#version 120
uniform sampler2D uTexture;
uniform bool uTextured;
varying vec4 vColor;
varying vec2 vTexCoord;
void main() {
  if (uTextured) {
    vec4 t = texture2D(uTexture, vTexCoord);
    gl_FragColor = vec4(t.rgb * vColor.rgb, t.a);
  } else {
    gl_FragColor = vColor;
  }
}
)";

// Screen-space pictures (label text): positions in pixels of the viewport.
const char* kScreenVertexShader = R"(
#version 120
attribute vec2 aCorner;
uniform vec4 uRect;
uniform vec2 uViewport;
varying vec2 vTexCoord;
void main() {
  vec2 p = uRect.xy + aCorner * uRect.zw;
  gl_Position = vec4(p.x / uViewport.x * 2.0 - 1.0, 1.0 - p.y / uViewport.y * 2.0, 0.0, 1.0);
  vTexCoord = aCorner;
}
)";

// uRect's corner (0,0) is the picture's top-left, because the vertex shader flips y, so texture
// row 0 lands at the top of the rectangle.
const char* kScreenFragmentShader = R"(
#version 120
uniform sampler2D uTexture;
varying vec2 vTexCoord;
void main() { gl_FragColor = texture2D(uTexture, vTexCoord); }
)";

// A shader's or a program's log, read with the matching getter.
std::string InfoLog(GLuint object, void (*read)(GLuint, GLsizei, GLsizei*, GLchar*)) {
  // One byte is held back for the terminating zero; a longer log is cut at 1023 characters.
  char log[1024] = {0};
  read(object, sizeof log - 1, nullptr, log);
  return log;
}

// Returns 0 on failure, with the compiler's log in why; the failed shader object is deleted so
// nothing is left to free.
GLuint Compile(GLenum type, const char* source, std::string* why) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    if (why) *why = "shader: " + InfoLog(shader, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The program from its kept binary, when there is one and the driver takes it.
GLuint LoadKept(const ProgramBinaryCache& cache, const std::string& path) {
  std::optional<ProgramBinary> kept = cache.Find(path);
  if (!kept) return 0;
  GLuint p = glCreateProgram();
  // The driver signals acceptance of a binary only through the program's link status, so that is
  // checked instead of an error code.
  glProgramBinary(p, kept->format, kept->bytes.data(), GLsizei(kept->bytes.size()));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  platform::DebugSkip("program binary", path + " is refused by the driver; the program is compiled anew");
  glDeleteProgram(p);
  while (glGetError() != GL_NO_ERROR) {
  }  // a format the driver no longer knows leaves an error behind
  return 0;
}

// A length of 0 means the driver offers no binary for this program; nothing is stored then.
// Otherwise the result is whatever the cache's Store reports.
bool Keep(GLuint program, const ProgramBinaryCache& cache, const std::string& path) {
  GLint length = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return false;
  ProgramBinary binary;
  binary.bytes.resize(size_t(length));
  GLenum format = 0;
  glGetProgramBinary(program, length, nullptr, &format, binary.bytes.data());
  binary.format = format;
  return cache.Store(path, binary);
}

// Compiles and links the program, or loads it from the cache's binary when it holds one (and
// keeps the binary of a program it had to compile, saying so in kept).
GLuint Link(const char* vs, const char* fs, std::string* why, const ProgramBinaryCache* cache, bool* kept) {
  // The same path is used both to look the binary up and to store it after a fresh link, so a
  // later run finds what this one kept.
  const std::string path = cache ? cache->PathFor(vs, fs) : std::string();
  if (cache) {
    if (GLuint loaded = LoadKept(*cache, path)) return loaded;
  }
  // Both shaders are compiled before either result is checked; when both fail, why holds the
  // fragment shader's log, written last.
  GLuint v = Compile(GL_VERTEX_SHADER, vs, why);
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, why);
  if (!v || !f) return 0;
  GLuint p = glCreateProgram();
  // The hint has to be set before linking, or the driver may not keep a binary that Keep can read
  // back.
  if (cache) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glBindAttribLocation(p, 0, "aPosition");
  glBindAttribLocation(p, 1, "aNormal");
  glBindAttribLocation(p, 2, "aTexCoord");
  // aCorner shares slot 0 with aPosition: each program declares only one of the two, and
  // DrawScreenImage feeds the quad's corners through attribute 0.
  glBindAttribLocation(p, 0, "aCorner");
  glLinkProgram(p);
  // Shaders deleted while attached are only flagged; GL frees them with the program, and the link
  // has already used them.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (why) *why = "program: " + InfoLog(p, glGetProgramInfoLog);
    glDeleteProgram(p);
    return 0;
  }
  // kept is written only when a cache is given, which is why Initialise starts both flags at
  // false.
  if (cache) *kept = Keep(p, *cache, path);
  return p;
}

// D3D blend values with no case here fall back to GL_ONE.
GLenum BlendFactor(uint32_t d3dBlend) {
  switch (d3dBlend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

void Uniform(GLint location, const D3DMATRIX& m) {
  // Row-major row-vector matrices, uploaded as they are, act as M * v in GLSL.
  glUniformMatrix4fv(location, 1, GL_FALSE, &m._11);
}
void Uniform(GLint location, const D3DCOLORVALUE& c) {
  glUniform4f(location, c.r, c.g, c.b, c.a);
}
// D3DCOLOR packs 0xAARRGGBB: 0x80FF0000 gives r 1, g 0, b 0 and a 128/255, about 0.502.
D3DCOLORVALUE Unpack(D3DCOLOR c) {
  return {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float(c & 0xFF) / 255.0f,
          float(c >> 24) / 255.0f};
}
}  // namespace

// Both programs are linked before either is checked, so keptCompiledPrograms_ reflects both even
// when one of them fails.
bool Renderer::Initialise(std::string* why, const ProgramBinaryCache* cache) {
  bool sceneKept = false, screenKept = false;
  program_ = Link(kVertexShader, kFragmentShader, why, cache, &sceneKept);
  screenProgram_ = Link(kScreenVertexShader, kScreenFragmentShader, why, cache, &screenKept);
  keptCompiledPrograms_ = sceneKept || screenKept;
  if (!program_ || !screenProgram_) return false;
  D3DXMatrixIdentity(&world_);
  D3DXMatrixIdentity(&view_);
  D3DXMatrixIdentity(&projection_);
  const uint8_t white[4] = {255, 255, 255, 255};
  // Bound whenever no texture is set, so the sampler always reads a complete texture even though
  // uTextured is then false.
  whiteTexture_ = CreateTexture(white, 1, 1, false);
  // Four corners in triangle-strip order: (0,0), (1,0), (0,1), (1,1) make two triangles covering
  // the unit square.
  const float corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  glGenBuffers(1, &quadBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // front faces are clockwise on screen, as the scene's meshes are wound
  // Pixel rows are uploaded and read back tightly packed, with no padding assumed at their ends.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return true;
}

namespace {
// The sphere around a mesh's bounding box.
void BoundMesh(const MeshData& mesh, MeshBuffers& b) {
  // An empty mesh keeps whatever bound it had: a radius of 0 for fresh buffers.
  if (mesh.vertices.empty()) return;
  float lo[3], hi[3];
  for (int k = 0; k < 3; ++k) lo[k] = hi[k] = mesh.vertices[0].position[k];
  for (const Vertex& v : mesh.vertices)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v.position[k]), hi[k] = std::max(hi[k], v.position[k]);
  // The centre is the bounding box's middle and the radius its farthest vertex: vertices (0,0,0)
  // and (2,0,0) give centre (1,0,0) and radius 1 * 1.001 + 0.0001 = 1.0011.
  for (int k = 0; k < 3; ++k) b.boundCentre[k] = (lo[k] + hi[k]) / 2;
  float r2 = 0;
  for (const Vertex& v : mesh.vertices) {
    float d2 = 0;
    for (int k = 0; k < 3; ++k) d2 += (v.position[k] - b.boundCentre[k]) * (v.position[k] - b.boundCentre[k]);
    r2 = std::max(r2, d2);
  }
  b.boundRadius = std::sqrt(r2) * 1.001f + 1e-4f;  // a hair larger: rounding never culls a visible edge
}
}  // namespace

// Uses only the first three components of the transformed centre and takes w as 1 against each
// plane.
bool Renderer::OutsideView(const MeshBuffers& b) const {
  // World-space sphere: the centre moved by the world matrix, the radius by its largest scale.
  D3DVECTOR centre{b.boundCentre[0], b.boundCentre[1], b.boundCentre[2]};
  float p[4];
  TransformPoint(centre, world_, p);
  float scale = 0;
  // With row vectors, each of the first three rows is the image of one axis, so its length is that
  // axis's scale: a world matrix doubling x gives row 0 a length of 2 and doubles the radius.
  // Taking the largest keeps the sphere enclosing under uneven scaling.
  for (int row = 0; row < 3; ++row)
    scale = std::max(scale, std::sqrt(world_.m(row, 0) * world_.m(row, 0) + world_.m(row, 1) * world_.m(row, 1) +
                                      world_.m(row, 2) * world_.m(row, 2)));
  const float radius = b.boundRadius * scale;
  D3DMATRIX vp;
  D3DXMatrixMultiply(&vp, &view_, &projection_);
  // The frustum's planes from the columns of view x projection: -w <= x, y <= w and 0 <= z <= w.
  auto column = [&](int c, float out[4]) {
    for (int r = 0; r < 4; ++r) out[r] = vp.m(r, c);
  };
  float c0[4], c1[4], c2[4], c3[4];
  column(0, c0), column(1, c1), column(2, c2), column(3, c3);
  float planes[6][4];
  for (int k = 0; k < 4; ++k) {
    // Clip x is the position dotted with column 0 and w with column 3, so x >= -w becomes (c3 +
    // c0)·v >= 0; the other planes follow the same way, with near as z >= 0.
    planes[0][k] = c3[k] + c0[k];
    planes[1][k] = c3[k] - c0[k];
    planes[2][k] = c3[k] + c1[k];
    planes[3][k] = c3[k] - c1[k];
    planes[4][k] = c2[k];
    planes[5][k] = c3[k] - c2[k];
  }
  for (const float* pl : planes) {
    // The planes are not normalised, so the signed distance is divided by the normal's length; a
    // degenerate plane with a zero normal is skipped rather than dividing by zero.
    float length = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
    if (!(length > 0)) continue;
    float distance = (p[0] * pl[0] + p[1] * pl[1] + p[2] * pl[2] + pl[3]) / length;
    // Culled only when the whole sphere lies behind a single plane; a sphere crossing a corner of
    // the frustum is kept and drawn.
    if (distance < -radius) return true;
  }
  return false;
}

// Names are keyed by pointer, so the same text at another address is looked up again and cached
// separately. A location of -1 for a name the program lacks is cached too, and GL ignores uploads
// to -1.
GLint Renderer::Loc(uint32_t program, const char* name) {
  auto key = std::make_pair(program, name);
  auto it = locations_.find(key);
  if (it != locations_.end()) return it->second;
  GLint location = glGetUniformLocation(program, name);
  locations_.emplace(key, location);
  return location;
}

// The location cache is cleared because a program made later can get the same id with other
// locations.
void Renderer::Release() {
  if (program_) glDeleteProgram(program_);
  if (screenProgram_) glDeleteProgram(screenProgram_);
  if (whiteTexture_) DeleteTexture(whiteTexture_);
  if (quadBuffer_) glDeleteBuffers(1, &quadBuffer_);
  program_ = screenProgram_ = whiteTexture_ = quadBuffer_ = 0;
  locations_.clear();
}

void Renderer::SetViewportSize(int width, int height) {
  width_ = width;
  height_ = height;
  glViewport(0, 0, width, height);
}

// Flags other than target and depth clear nothing from this call.
void Renderer::Clear(uint32_t flags, D3DCOLOR color, float z) {
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    D3DCOLORVALUE c = Unpack(color);
    glClearColor(c.r, c.g, c.b, c.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(z);
    // The depth write mask also governs glClear, so it is opened here in case a draw with depth
    // off left it closed.
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  // A scissor rectangle would limit the clear to its area.
  glDisable(GL_SCISSOR_TEST);
  glClear(mask);
}

void Renderer::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& m) {
  if (state == D3DTS_WORLD) world_ = m;
  else if (state == D3DTS_VIEW) view_ = m;
  else if (state == D3DTS_PROJECTION) projection_ = m;
}

// Any state other than world or view returns the projection.
D3DMATRIX Renderer::Transform(D3DTRANSFORMSTATETYPE state) const {
  if (state == D3DTS_WORLD) return world_;
  if (state == D3DTS_VIEW) return view_;
  return projection_;
}

// Returns false for states it does not track, so the caller can tell they had no effect. The shade
// mode is stored but nothing here reads it.
bool Renderer::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  switch (state) {
    case D3DRS_LIGHTING: lighting_ = value; return true;
    case D3DRS_AMBIENT: ambient_ = value; return true;
    case D3DRS_ZENABLE: zEnable_ = value; return true;
    case D3DRS_CULLMODE: cullMode_ = value; return true;
    case D3DRS_SHADEMODE: shadeMode_ = value; return true;
    case D3DRS_ALPHABLENDENABLE: blendEnable_ = value; return true;
    case D3DRS_SRCBLEND: srcBlend_ = value; return true;
    case D3DRS_DESTBLEND: destBlend_ = value; return true;
  }
  return false;
}

// Called once per visible draw; all uniforms are uploaded each time because a draw may follow any
// change of transform, light, material or texture.
void Renderer::ApplyStateForDraw() {
  if (zEnable_) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  if (cullMode_ == D3DCULL_NONE) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    // Counter-clockwise culling removes the back faces; clockwise the front ones.
    glCullFace(cullMode_ == D3DCULL_CW ? GL_FRONT : GL_BACK);
  }
  if (blendEnable_) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactor(srcBlend_), BlendFactor(destBlend_));
  } else {
    glDisable(GL_BLEND);
  }
  glUseProgram(program_);
  Uniform(Loc(program_, "uWorld"), world_);
  Uniform(Loc(program_, "uView"), view_);
  Uniform(Loc(program_, "uProjection"), projection_);
  glUniform1i(Loc(program_, "uLighting"), lighting_ ? 1 : 0);
  // Only a point light is lit; any other light type, or a disabled light, leaves emissive plus
  // global-ambient colour.
  glUniform1i(Loc(program_, "uLightOn"), lightEnabled_ && light_.Type == D3DLIGHT_POINT);
  glUniform3f(Loc(program_, "uLightPosition"), light_.Position.x, light_.Position.y,
              light_.Position.z);
  Uniform(Loc(program_, "uLightDiffuse"), light_.Diffuse);
  Uniform(Loc(program_, "uLightAmbient"), light_.Ambient);
  glUniform1f(Loc(program_, "uLightRange"), light_.Range);
  glUniform3f(Loc(program_, "uAttenuation"), light_.Attenuation0, light_.Attenuation1,
              light_.Attenuation2);
  Uniform(Loc(program_, "uMatDiffuse"), material_.Diffuse);
  Uniform(Loc(program_, "uMatAmbient"), material_.Ambient);
  Uniform(Loc(program_, "uMatEmissive"), material_.Emissive);
  Uniform(Loc(program_, "uGlobalAmbient"), Unpack(ambient_));
  glUniform1i(Loc(program_, "uTextured"), texture_ != 0);
  glUniform1i(Loc(program_, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  // The scene program samples unit 0, and DrawScreenImage also binds its picture there, so this
  // binding is remade on every draw.
  glBindTexture(GL_TEXTURE_2D, texture_ ? texture_ : whiteTexture_);
}

void Renderer::DrawSubset(const MeshData& mesh, MeshBuffers& buffers, uint64_t version, uint32_t subset) {
  // A subset index out of range or an empty subset draws nothing and touches no GL state.
  if (subset >= mesh.subsets.size() || mesh.subsets[subset].indexCount == 0) return;
  // Both buffers are generated together, so a zero vertex buffer means neither exists yet.
  if (buffers.vertexBuffer == 0) {
    glGenBuffers(1, &buffers.vertexBuffer);
    glGenBuffers(1, &buffers.indexBuffer);
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
  // The bound is recomputed only here, with the upload, so mesh data changed without a new version
  // keeps both its old buffers and its old sphere.
  if (buffers.uploadedVersion != version) {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(Vertex)), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    buffers.uploadedVersion = version;
    BoundMesh(mesh, buffers);
  }
  // The culling test comes before ApplyStateForDraw, so a culled draw costs no state or uniform
  // uploads.
  if (OutsideView(buffers)) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return;
  }
  ApplyStateForDraw();
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  const MeshData::Subset& s = mesh.subsets[subset];
  // Must follow ApplyStateForDraw: it queries and changes the texture bound there on unit 0.
  ChooseTextureLevels(mesh, s);
  // The index offset is in bytes: a subset starting at index 6 reads from byte 24 of the index
  // buffer.
  glDrawElements(GL_TRIANGLES, GLsizei(s.indexCount), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(size_t(s.firstIndex) * sizeof(uint32_t)));
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  glDisableVertexAttribArray(2);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::ChooseTextureLevels(const MeshData& mesh, const MeshData::Subset& s) {
  // Off and never used: no levels hidden that would need showing again.
  if ((!mipLevelShortcut_ && baseLevelOnlyDraws_ == 0) || texture_ == 0) return;
  GLint minFilter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  // A non-mipmap minifying filter reads only the base level, so the maximum level does not matter.
  if (minFilter == GL_LINEAR || minFilter == GL_NEAREST) return;  // no levels to hide
  bool baseOnly = false;
  // A subset whose indices run past the end of the array gets no test and is treated as needing
  // every level.
  if (mipLevelShortcut_ && size_t(s.firstIndex) + s.indexCount <= mesh.indices.size()) {
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    D3DMATRIX worldView, worldViewProjection;
    D3DXMatrixMultiply(&worldView, &world_, &view_);
    D3DXMatrixMultiply(&worldViewProjection, &worldView, &projection_);
    baseOnly = SamplesOnlyBaseLevel(mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data() + s.firstIndex,
                                    s.indexCount, worldViewProjection, width_, height_, width, height);
  }
  baseLevelOnlyDraws_ += baseOnly;
  const GLint maxLevel = baseOnly ? 0 : kAllLevels;
  GLint current = kAllLevels;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &current);
  // Only changed when different, so repeated draws with the same texture and outcome make no
  // redundant parameter calls.
  if (current != maxLevel) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
}

// Leaves depth test, culling, blending, program and texture changed; ApplyStateForDraw sets all of
// them again before the next mesh draw.
void Renderer::DrawScreenImage(uint32_t glTexture, int x, int y, int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the picture holds premultiplied alpha
  glUseProgram(screenProgram_);
  // uRect holds x, y, width and height in pixels: in an 800x600 viewport, pixel (400,150) maps to
  // clip (0, 0.5).
  glUniform4f(Loc(screenProgram_, "uRect"), float(x), float(y), float(width), float(height));
  glUniform2f(Loc(screenProgram_, "uViewport"), float(width_), float(height_));
  glUniform1i(Loc(screenProgram_, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, glTexture);
  glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
  glEnableVertexAttribArray(0);
  // Stride 0 reads tightly packed pairs of floats from the quad buffer.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableVertexAttribArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

namespace {
struct UploadFormat {
  GLenum format, type;
};

// BGRA with 8_8_8_8_REV reads each 32-bit word as 0xAARRGGBB in host byte order; every other
// layout is read as bytes R, G, B, A.
UploadFormat FormatOf(Renderer::PixelLayout layout) {
  if (layout == Renderer::PixelLayout::kArgbWords) return {GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
  return {GL_RGBA, GL_UNSIGNED_BYTE};
}

// Levels 1 .. n of the bound texture, read back as the driver made them.
std::vector<uint8_t> ReadMipLevels(int width, int height, UploadFormat f) {
  std::vector<uint8_t> levels(MipLevelBytes(width, height));
  uint8_t* out = levels.data();
  int level = 1;
  for (QSize size : MipLevelSizes(width, height)) {
    glGetTexImage(GL_TEXTURE_2D, level++, f.format, f.type, out);
    out += size_t(size.width()) * size_t(size.height()) * 4;
  }
  return levels;
}

// Storage for every level at once, with the picture as its base: a level added to a texture
// made for one would make the driver allocate the whole chain anew and copy the picture over.
std::vector<QSize> MakeStorageWithBase(const uint8_t* base, int width, int height, UploadFormat f) {
  std::vector<QSize> sizes = MipLevelSizes(width, height);
  // The level count is the base plus every size MipLevelSizes returns, matching what ReadMipLevels
  // and UploadAllLevels walk through.
  glTexStorage2D(GL_TEXTURE_2D, GLsizei(sizes.size() + 1), GL_RGBA8, width, height);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, f.format, f.type, base);
  return sizes;
}

// levels must hold the levels above the base in the order and sizes MipLevelSizes gives, as
// ReadMipLevels wrote them.
void UploadAllLevels(const uint8_t* base, const std::vector<uint8_t>& levels, int width, int height,
                     UploadFormat f) {
  const uint8_t* in = levels.data();
  int level = 1;
  for (QSize size : MakeStorageWithBase(base, width, height, f)) {
    glTexSubImage2D(GL_TEXTURE_2D, level++, 0, 0, size.width(), size.height(), f.format, f.type, in);
    in += size_t(size.width()) * size_t(size.height()) * 4;
  }
}

void UploadWithMipLevels(const uint8_t* pixels, int width, int height, Renderer::PixelLayout layout,
                         const MipLevelCache* cache) {
  // Three paths: with no cache the driver builds mutable storage and its own levels; a cache hit
  // uploads the kept levels into fixed storage; a miss generates the levels in fixed storage and
  // stores them read back.
  const UploadFormat f = FormatOf(layout);
  if (cache == nullptr) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, f.format, f.type, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    return;
  }
  const MipLevelCache::Entry entry = cache->EntryFor(pixels, width, height, f.format);
  if (std::optional<std::vector<uint8_t>> kept = cache->Find(entry)) {
    UploadAllLevels(pixels, *kept, width, height, f);
    return;
  }
  MakeStorageWithBase(pixels, width, height, f);
  glGenerateMipmap(GL_TEXTURE_2D);
  cache->Store(entry, ReadMipLevels(width, height, f));
}
}  // namespace

// Leaves texture unit binding at 0, not at whatever was bound before the call.
uint32_t Renderer::CreateTexture(const uint8_t* pixels, int width, int height, bool mipmaps, PixelLayout layout,
                                 const MipLevelCache* cache) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  if (mipmaps) {
    UploadWithMipLevels(pixels, width, height, layout, cache);
    // Mipmapped textures repeat and take the nearest level, filtered linearly within it; textures
    // without mipmaps are clamped at their edges and filtered linearly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  } else {
    const UploadFormat f = FormatOf(layout);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, f.format, f.type, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

void Renderer::DeleteTexture(uint32_t texture) {
  GLuint t = texture;
  glDeleteTextures(1, &t);
}

// Resets every field, so the next DrawSubset generates new buffers and computes a new bound.
void Renderer::DeleteBuffers(MeshBuffers& buffers) {
  if (buffers.vertexBuffer) glDeleteBuffers(1, &buffers.vertexBuffer);
  if (buffers.indexBuffer) glDeleteBuffers(1, &buffers.indexBuffer);
  buffers = MeshBuffers{};
}
}  // namespace platform::gl
