/*
 * Turns the token stream of a checked .x file into one MeshData with its material list. Reader
 * walks the tokens with a single cursor and returns one Piece per Mesh block, descending into
 * Frame blocks recursively. Top-level Material blocks are stored by name so that later material
 * lists can refer to them, which means a definition must come before its use. Each Frame
 * transforms the pieces it holds on the way back up. Combine then joins the pieces, offsetting
 * their vertex and material indices, and ReadXMesh turns any ParseError into false with its
 * message.
 */
#include "platform/render/x_mesh_reader.h"

#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "platform/render/x_mesh_tokens.h"

namespace platform::mesh {
namespace {
using Matrix = std::array<double, 16>;  // row-major, row vectors: p' = p x M

// A Frame without a FrameTransformMatrix keeps this matrix, so it leaves its pieces where they
// are.
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A material as the file gives it, with its texture file name beside it (empty when there is none)
// for Combine to pass on.
struct NamedMaterial {
  d3d::D3DMATERIAL8 material;
  std::string textureName;
};

// One Mesh block: its vertices (one per position and normal pair a face corner uses), its
// triangles and the material of each.
struct Piece {
  std::vector<Vertex> vertices;
  std::vector<std::array<uint32_t, 3>> triangles;
  // Runs parallel to triangles: entry t is triangle t's local material index, which Combine shifts
  // when it joins pieces.
  std::vector<uint32_t> triangleMaterial;  // index into materials
  std::vector<NamedMaterial> materials;
  // These are false when the Mesh has no MeshNormals or MeshTextureCoords block. Combine keeps a
  // flag only if every piece has it.
  bool hasNormals = false, hasTexCoords = false;
};

// Thrown anywhere in Reader to abandon the whole parse. ReadXMesh catches it and copies why out.
class ParseError {
 public:
  explicit ParseError(std::string why) : why(std::move(why)) {}
  std::string why;
};

// A recursive-descent reader. i_ is the one cursor every method advances, and each block reader
// leaves it just past that block's closing brace.
class Reader {
 public:
  explicit Reader(std::vector<XToken> tokens) : t_(std::move(tokens)) {}

  // Blocks it knows are read and all other blocks are skipped whole. A stray number or brace at
  // the top level is skipped too; a brace is skipped together with its block.
  std::vector<Piece> ReadFile() {
    std::vector<Piece> pieces;
    while (i_ < t_.size()) {
      if (t_[i_].kind != XToken::Word) {
        SkipAnything();
        continue;
      }
      const std::string word = t_[i_++].word;
      // A top-level Mesh keeps its own coordinates; only Frames transform.
      if (word == "Mesh") pieces.push_back(ReadMesh());
      else if (word == "Frame") Append(pieces, ReadFrame(0));
      else if (word == "Material") ReadMaterialDefinition();
      else SkipBlockAfterName();
    }
    return pieces;
  }

 private:
  // Also false past the end, so the block loops check i_ against the size themselves to stop on a
  // truncated stream.
  bool AtKind(XToken::Kind kind) const { return i_ < t_.size() && t_[i_].kind == kind; }

  void Expect(XToken::Kind kind, const char* what) {
    if (!AtKind(kind)) throw ParseError(std::string("expected ") + what);
    ++i_;
  }

  double Number() {
    if (!AtKind(XToken::Number)) throw ParseError("expected a number");
    return t_[i_++].number;
  }

  // Accepts only a whole number from 0 to limit; 2.5, -1 or anything above limit throws. Callers
  // tie limit to the token count, so a huge declared count cannot make resize allocate more than
  // the stream could fill.
  uint32_t Count(size_t limit, const char* what) {
    const double n = Number();
    if (n < 0 || n != std::floor(n) || n > double(limit)) throw ParseError(std::string("a bad ") + what);
    return uint32_t(n);
  }

  // An optional name, then the opening brace.
  std::string OpenBlock() {
    std::string name;
    if (AtKind(XToken::Word)) name = t_[i_++].word;
    Expect(XToken::Open, "a block");
    return name;
  }

  // From just inside a block to just after its closing brace.
  void SkipToClose() {
    // Starts at 1 because the opening brace is already consumed, and nested braces raise the
    // depth. For example, the tokens 1 { 2 } } take the depth to 2, then 1, then 0, and the skip
    // stops after the second close.
    int depth = 1;
    while (i_ < t_.size() && depth > 0) {
      if (t_[i_].kind == XToken::Open) ++depth;
      if (t_[i_].kind == XToken::Close) --depth;
      ++i_;
    }
    if (depth > 0) throw ParseError("an unclosed block");
  }

  // Skips an optional name and a following block. A word with no brace after it is consumed alone.
  void SkipBlockAfterName() {
    if (AtKind(XToken::Word)) ++i_;
    if (AtKind(XToken::Open)) {
      ++i_;
      SkipToClose();
    }
  }

  // Always moves forward: past one token, or past a whole block when the cursor is at an opening
  // brace.
  void SkipAnything() {
    if (AtKind(XToken::Open)) {
      ++i_;
      SkipToClose();
    } else {
      ++i_;
    }
  }

  static void Append(std::vector<Piece>& to, std::vector<Piece> more) {
    for (Piece& p : more) to.push_back(std::move(p));
  }

  // The keyword is already consumed. depth counts the enclosing frames, so very deep nesting
  // throws instead of exhausting the stack.
  std::vector<Piece> ReadFrame(int depth) {
    if (depth > kMaxXNesting) throw ParseError("nesting too deep");
    OpenBlock();
    Matrix local = kIdentity;
    std::vector<Piece> pieces;
    while (!AtKind(XToken::Close)) {
      if (i_ >= t_.size()) throw ParseError("an unclosed frame");
      if (!AtKind(XToken::Word)) {
        SkipAnything();
        continue;
      }
      const std::string word = t_[i_++].word;
      if (word == "FrameTransformMatrix") {
        OpenBlock();
        // Exactly 16 numbers fill the matrix in file order, and SkipToClose drops anything after
        // them.
        for (double& m : local) m = Number();
        SkipToClose();
      } else if (word == "Mesh") {
        pieces.push_back(ReadMesh());
      } else if (word == "Frame") {
        Append(pieces, ReadFrame(depth + 1));
      } else {
        SkipBlockAfterName();
      }
    }
    // Moves past the frame's closing brace.
    ++i_;
    // The frame's transform places what it holds in its parent's space (the parent applies its own).
    for (Piece& p : pieces) Transform(p, local);
    return pieces;
  }

  // Each output component c is x*m[c] + y*m[4+c] + z*m[8+c] + m[12+c], so the translation sits in
  // m[12..14]. For example, identity with m[12]=5 maps (1,2,3) to (6,2,3). Normals use only the
  // first three rows, so translation does not move them.
  static void Transform(Piece& piece, const Matrix& m) {
    for (Vertex& v : piece.vertices) {
      const double x = v.position[0], y = v.position[1], z = v.position[2];
      for (int c = 0; c < 3; ++c) v.position[c] = float(x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c]);
      const double nx = v.normal[0], ny = v.normal[1], nz = v.normal[2];
      for (int c = 0; c < 3; ++c) v.normal[c] = float(nx * m[c] + ny * m[4 + c] + nz * m[8 + c]);
    }
  }

  // nVertices; vectors; nFaces; faces of n corners each.
  void ReadVectorsAndFaces(std::vector<std::array<float, 3>>* vectors, std::vector<std::vector<uint32_t>>* faces) {
    // Each vector takes three number tokens, so the count can be at most a third of the tokens.
    // For example, 30 tokens allow at most 10 vectors.
    const uint32_t count = Count(t_.size() / 3, "vertex count");
    vectors->resize(count);
    for (auto& v : *vectors)
      for (float& f : v) f = float(Number());
    const uint32_t faceCount = Count(t_.size(), "face count");
    faces->resize(faceCount);
    for (auto& face : *faces) {
      // Faces of four or more corners stay whole here; Assemble splits them into triangles.
      const uint32_t corners = Count(t_.size(), "face");
      if (corners < 3) throw ParseError("a face of fewer than three corners");
      face.resize(corners);
      for (uint32_t& index : face) {
        index = Count(UINT32_MAX, "face index");
        // Each index is checked against this list's own length, which lets Assemble index
        // positions and normals without checking again.
        if (index >= count) throw ParseError("a face index outside its list");
      }
    }
  }

  // Positions and faces come first, then the optional child blocks in any order.
  Piece ReadMesh() {
    OpenBlock();
    std::vector<std::array<float, 3>> positions;
    std::vector<std::vector<uint32_t>> faces;
    ReadVectorsAndFaces(&positions, &faces);
    std::vector<std::array<float, 3>> normals;
    std::vector<std::vector<uint32_t>> normalFaces;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<uint32_t> faceMaterials;
    std::vector<NamedMaterial> materials;
    bool hasNormals = false, hasTexCoords = false, hasMaterialList = false;
    while (!AtKind(XToken::Close)) {
      if (i_ >= t_.size()) throw ParseError("an unclosed mesh");
      if (!AtKind(XToken::Word)) {
        SkipAnything();
        continue;
      }
      const std::string word = t_[i_++].word;
      if (word == "MeshNormals") {
        OpenBlock();
        ReadVectorsAndFaces(&normals, &normalFaces);
        // Corner c of face f is paired across both face lists, so both the face counts and the
        // corner counts must match. The normal list itself may have any length.
        if (normalFaces.size() != faces.size()) throw ParseError("normals for another number of faces");
        for (size_t f = 0; f < faces.size(); ++f)
          if (normalFaces[f].size() != faces[f].size()) throw ParseError("a face's normals for another number of corners");
        hasNormals = true;
        SkipToClose();
      } else if (word == "MeshTextureCoords") {
        OpenBlock();
        // Texture coordinates are indexed by position, so their count must equal the vertex count.
        texCoords.resize(Count(t_.size() / 2, "texture coordinate count"));
        if (texCoords.size() != positions.size()) throw ParseError("texture coordinates for another number of vertices");
        for (auto& uv : texCoords) uv = {float(Number()), float(Number())};
        hasTexCoords = true;
        SkipToClose();
      } else if (word == "MeshMaterialList") {
        // Gets the face count so that every face ends up with a material index.
        ReadMaterialList(faces.size(), &faceMaterials, &materials);
        hasMaterialList = true;
      } else {
        SkipBlockAfterName();
      }
    }
    ++i_;
    if (!hasMaterialList) {  // a mesh without materials is drawn in white
      // Diffuse white, all other colours and the power zero, no texture. Every face uses material
      // 0.
      materials.push_back({d3d::D3DMATERIAL8{{1, 1, 1, 1}, {}, {}, {}, 0}, ""});
      faceMaterials.assign(faces.size(), 0);
    }
    return Assemble(positions, faces, normals, normalFaces, texCoords, faceMaterials, std::move(materials), hasNormals,
                    hasTexCoords);
  }

  // One vertex per (position, normal) pair the corners use; polygons become fans of triangles.
  static Piece Assemble(const std::vector<std::array<float, 3>>& positions, const std::vector<std::vector<uint32_t>>& faces,
                        const std::vector<std::array<float, 3>>& normals,
                        const std::vector<std::vector<uint32_t>>& normalFaces,
                        const std::vector<std::array<float, 2>>& texCoords, const std::vector<uint32_t>& faceMaterials,
                        std::vector<NamedMaterial> materials, bool hasNormals, bool hasTexCoords) {
    Piece piece;
    piece.hasNormals = hasNormals;
    piece.hasTexCoords = hasTexCoords;
    piece.materials = std::move(materials);
    // Maps a (position, normal) index pair to an output vertex, so a corner shared between faces
    // reuses one vertex. The same position with another normal becomes a new vertex. Without
    // normals the second index is always 0, so vertices are shared by position alone.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> made;
    auto vertexOf = [&](size_t face, size_t corner) {
      const uint32_t p = faces[face][corner];
      const uint32_t n = hasNormals ? normalFaces[face][corner] : 0;
      auto [it, added] = made.try_emplace({p, n}, uint32_t(piece.vertices.size()));
      if (added) {
        Vertex v{{positions[p][0], positions[p][1], positions[p][2]}, {0, 0, 0}, {0, 0}};
        if (hasNormals) v.normal[0] = normals[n][0], v.normal[1] = normals[n][1], v.normal[2] = normals[n][2];
        // UVs follow the position index, so two vertices split only by their normals carry the
        // same UV.
        if (hasTexCoords) v.uv[0] = texCoords[p][0], v.uv[1] = texCoords[p][1];
        piece.vertices.push_back(v);
      }
      return it->second;
    };
    for (size_t f = 0; f < faces.size(); ++f)
      for (size_t c = 1; c + 1 < faces[f].size(); ++c) {
        // Fans out from corner 0: a face with corners 0..4 gives (0,1,2), (0,2,3) and (0,3,4).
        // Each of these triangles takes its face's material.
        piece.triangles.push_back({vertexOf(f, 0), vertexOf(f, c), vertexOf(f, c + 1)});
        piece.triangleMaterial.push_back(faceMaterials[f]);
      }
    return piece;
  }

  // nMaterials; nFaceIndexes; indexes (the last one stands for the faces after them);
  // then the materials, each a Material block or a reference { Name } to one defined before.
  void ReadMaterialList(size_t faceCount, std::vector<uint32_t>* faceMaterials, std::vector<NamedMaterial>* materials) {
    OpenBlock();
    const uint32_t materialCount = Count(t_.size(), "material count");
    const uint32_t indexCount = Count(t_.size(), "material index count");
    if (indexCount == 0 && faceCount > 0) throw ParseError("faces without material indices");
    std::vector<uint32_t> indices(indexCount);
    for (uint32_t& index : indices) {
      index = Count(UINT32_MAX, "material index");
      // Checked against the declared count, and the check after the loop requires the listed
      // materials to match that count.
      if (index >= materialCount) throw ParseError("a material index outside the material list");
    }
    faceMaterials->resize(faceCount);
    // Faces beyond the given indices reuse the last one. For example, indices {0, 1} for 4 faces
    // give 0, 1, 1, 1.
    for (size_t f = 0; f < faceCount; ++f) (*faceMaterials)[f] = indices.empty() ? 0 : indices[std::min(f, indices.size() - 1)];
    while (!AtKind(XToken::Close)) {
      if (i_ >= t_.size()) throw ParseError("an unclosed material list");
      // A reference copies the definition as it stands at this point, so a name that is defined
      // later, or never, throws.
      if (AtKind(XToken::Open)) {  // { Name }
        ++i_;
        if (!AtKind(XToken::Word)) throw ParseError("a material reference without a name");
        auto found = defined_.find(t_[i_++].word);
        if (found == defined_.end()) throw ParseError("a reference to a material not defined");
        materials->push_back(found->second);
        Expect(XToken::Close, "the end of a material reference");
      } else if (AtKind(XToken::Word) && t_[i_].word == "Material") {
        ++i_;
        // The inline material's name is dropped and is not added to defined_.
        materials->push_back(ReadMaterial().second);
      } else {
        throw ParseError("something other than a material in the material list");
      }
    }
    ++i_;
    // Fewer materials than declared, or more, both throw, so every checked index points at a
    // material.
    if (materials->size() != materialCount) throw ParseError("materials missing from the list");
  }

  // The material is stored by name for later references and replaces any earlier one with that
  // name. An unnamed material is read and then discarded.
  void ReadMaterialDefinition() {
    auto [name, material] = ReadMaterial();
    if (!name.empty()) defined_[name] = material;
  }

  // faceColor r;g;b;a;; power; specular r;g;b;; emissive r;g;b;; and a TextureFilename block.
  std::pair<std::string, NamedMaterial> ReadMaterial() {
    const std::string name = OpenBlock();
    NamedMaterial m;
    const float r = float(Number()), g = float(Number()), b = float(Number()), a = float(Number());
    m.material.Diffuse = {r, g, b, a};
    m.material.Power = float(Number());
    const float sr = float(Number()), sg = float(Number()), sb = float(Number());
    m.material.Specular = {sr, sg, sb, 1};
    const float er = float(Number()), eg = float(Number()), eb = float(Number());
    m.material.Emissive = {er, eg, eb, 1};
    while (!AtKind(XToken::Close)) {
      if (i_ >= t_.size()) throw ParseError("an unclosed material");
      // Both spellings are accepted. Only a string token becomes the texture name; the rest of the
      // block is skipped.
      if (AtKind(XToken::Word) && (t_[i_].word == "TextureFilename" || t_[i_].word == "TextureFileName")) {
        ++i_;
        OpenBlock();
        if (AtKind(XToken::String)) m.textureName = t_[i_++].word;
        SkipToClose();
      } else if (AtKind(XToken::Word)) {
        ++i_;
        SkipBlockAfterName();
      } else {
        SkipAnything();
      }
    }
    ++i_;
    return {name, m};
  }

  std::vector<XToken> t_;
  size_t i_ = 0;
  // Filled as the stream is read, so a material list sees only the definitions that come earlier
  // in the file.
  std::map<std::string, NamedMaterial> defined_;
};

// Every piece's vertices in one list, their triangles sorted into one subset per material.
bool Combine(std::vector<Piece>& pieces, XMeshFile* out, std::string* why) {
  MeshData& data = out->mesh;
  data = MeshData{};
  out->materials = d3d::D3DXMaterialsBuffer{};
  // The flags start true only when there is at least one piece, and any piece lacking normals or
  // UVs clears the flag for the whole mesh.
  data.hasNormals = data.hasTexCoords = !pieces.empty();
  std::vector<std::vector<uint32_t>> bySubset;
  for (Piece& piece : pieces) {
    data.hasNormals = data.hasNormals && piece.hasNormals;
    data.hasTexCoords = data.hasTexCoords && piece.hasTexCoords;
    // For example, after a piece with 4 vertices and 2 materials, the next piece's vertex 0
    // becomes 4 and its material 1 becomes subset 3.
    const uint32_t base = uint32_t(data.vertices.size());
    const uint32_t firstMaterial = uint32_t(out->materials.materials.size());
    for (const NamedMaterial& m : piece.materials) {
      out->materials.materials.push_back(m.material);
      out->materials.textureNames.push_back(m.textureName);
    }
    // One index list per material across all pieces. A material that no triangle uses still gets a
    // subset, with a count of zero.
    bySubset.resize(out->materials.materials.size());
    for (size_t t = 0; t < piece.triangles.size(); ++t)
      for (uint32_t corner : piece.triangles[t]) bySubset[firstMaterial + piece.triangleMaterial[t]].push_back(base + corner);
    data.vertices.insert(data.vertices.end(), piece.vertices.begin(), piece.vertices.end());
  }
  // Runs after all pieces are joined, so one non-finite coordinate anywhere, including one
  // produced by a frame matrix, fails the whole file.
  for (const Vertex& v : data.vertices)
    for (float f : {v.position[0], v.position[1], v.position[2]})
      if (!std::isfinite(f)) {
        *why = "vertex position not finite";
        return false;
      }
  for (const std::vector<uint32_t>& indices : bySubset) {
    // Subsets are laid end to end in indices. For example, lists of 6 and 3 indices give {0, 6}
    // and {6, 3}.
    data.subsets.push_back({uint32_t(data.indices.size()), uint32_t(indices.size())});
    data.indices.insert(data.indices.end(), indices.begin(), indices.end());
  }
  if (data.indices.empty()) {
    *why = pieces.empty() ? "no mesh" : "empty mesh";
    return false;
  }
  return true;
}
}  // namespace

// Strings are kept because texture names are strings. A ParseError and a failure in Combine are
// both reported through why.
bool ReadXMesh(const std::string& checkedBytes, XMeshFile* out, std::string* why) {
  try {
    std::vector<Piece> pieces = Reader(XTokens(checkedBytes, true)).ReadFile();
    return Combine(pieces, out, why);
  } catch (const ParseError& e) {
    *why = e.why;
    return false;
  }
}
}  // namespace platform::mesh
