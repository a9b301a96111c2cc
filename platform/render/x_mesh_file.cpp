#include "platform/render/x_mesh_file.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/x_mesh_tokens.h"
#include "platform/system/whole_file.h"

namespace platform::mesh {
namespace {
constexpr size_t kMaxFileBytes = 64u << 20;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string PreScanText(const std::string& bytes) {
  int depth = 0;
  const size_t size = bytes.size();
  for (size_t i = 16; i < size; ++i) {
    char c = bytes[i];
    // A text file holds no control characters but line ends and tabs; the parser behind us
    // reads a stray NUL as the end of a number and loses the object it was in.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') return "a control character";
    if (c == '/' && i + 1 < size && bytes[i + 1] == '/') {
      while (i < size && bytes[i] != '\n') ++i;
      continue;
    }
    if (c == '#') {
      while (i < size && bytes[i] != '\n') ++i;
      continue;
    }
    // Outside strings, comments and GUIDs only the grammar's own characters may stand: the
    // parser behind us skips a stray one silently and loses the object it stood in.
    if (bytes.compare(i, 8, "template") == 0 && (i == 0 || !std::isalnum(static_cast<unsigned char>(bytes[i - 1])))) {
      size_t close = bytes.find('}', i);  // a declaration: its body holds names and brackets only
      if (close == std::string::npos) return "an unterminated template";
      i = close;
      continue;
    }
    if (c == '"') {
      size_t close = bytes.find('"', i + 1);
      if (close == std::string::npos) return "an unterminated string";
      i = close;
      continue;
    }
    if (c == '<') {
      size_t close = bytes.find('>', i + 1);
      if (close == std::string::npos || close - i != 37) return "a malformed GUID";
      for (size_t k = i + 1; k < close; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(bytes[k])) && bytes[k] != '-') return "a malformed GUID";
      i = close;
      continue;
    }
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr(" \t\r\n;,{}.+-_", c) == nullptr)
      return "an unexpected character";
    if (c == '{' && ++depth > kMaxXNesting) return "nesting too deep";
    if (c == '}') --depth;
    // A whole number that is not part of a decimal fraction may be a count: no count can
    // exceed the number of bytes that would have to follow it.
    if (IsDigit(c) && (i == 0 || (!IsDigit(bytes[i - 1]) && bytes[i - 1] != '.' && bytes[i - 1] != 'e' &&
                                  bytes[i - 1] != 'E' && bytes[i - 1] != '-'))) {
      size_t j = i;
      uint64_t value = 0;
      while (j < size && IsDigit(bytes[j]) && value <= size) value = value * 10 + uint64_t(bytes[j++] - '0');
      bool fraction = j < size && (bytes[j] == '.' || bytes[j] == 'e' || bytes[j] == 'E');
      if (!fraction && value > size) return "a count larger than the file";
      i = j - 1;
    }
  }
  return "";
}

std::string PreScanBinary(const std::string& bytes, size_t floatSize) {
  int depth = 0;
  size_t i = 16;
  const size_t size = bytes.size();
  auto need = [&](uint64_t n) { return uint64_t(i) + n <= size; };
  while (i < size) {
    if (!need(2)) return "truncated token";
    uint16_t token = uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    i += 2;
    switch (token) {
      case 1:  // name: count + bytes
      case 2: {  // string: count + bytes + terminator token
        if (!need(4)) return "truncated name";
        uint64_t n = ReadLittleU32(bytes, i);
        i += 4;
        if (!need(n)) return "a name longer than the file";
        i += size_t(n);
        if (token == 2) {
          if (!need(2)) return "truncated string";
          i += 2;
        }
        break;
      }
      case 3:  // integer
        if (!need(4)) return "truncated integer";
        i += 4;
        break;
      case 5:  // GUID
        if (!need(16)) return "truncated guid";
        i += 16;
        break;
      case 6:  // integer list
      case 7: {  // float list
        if (!need(4)) return "truncated list";
        uint64_t n = ReadLittleU32(bytes, i);
        i += 4;
        uint64_t elementSize = token == 6 ? 4 : floatSize;
        if (!need(n * elementSize)) return "a list longer than the file";
        i += size_t(n * elementSize);
        break;
      }
      case 10:
        if (++depth > kMaxXNesting) return "nesting too deep";
        break;
      case 11:
        --depth;
        break;
      default:
        if (token >= 12 && token <= 57) break;  // punctuation and keywords
        return "unknown token";
    }
  }
  return "";
}


// Checks the counts and indices of Mesh, MeshNormals and MeshMaterialList blocks against
// the data that follows them: the parser behind us accepts an index past its list silently.
class StructureCheck {
 public:
  explicit StructureCheck(std::vector<XToken> tokens) : t_(std::move(tokens)) {}
  std::string Run() {
    // Not const: the counts of the last Mesh block are kept for the blocks inside it.
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].kind != XToken::Word) continue;
      const std::string& w = t_[i].word;
      size_t open = i + 1;
      if (open < t_.size() && t_[open].kind == XToken::Word) ++open;  // the block's own name
      if (open >= t_.size() || t_[open].kind != XToken::Open) continue;
      std::string problem;
      if (w == "Mesh") {
        problem = Faces(open + 1, &meshVertices_, &meshFaces_);
      } else if (w == "MeshNormals") {
        double normals = 0, faces = 0;
        problem = Faces(open + 1, &normals, &faces);
        if (problem.empty() && faces != meshFaces_) problem = "a face count other than the mesh's";
      } else if (w == "MeshMaterialList") {
        problem = MaterialList(open + 1);
      } else if (w == "Material") {
        problem = MaterialValues(open + 1);
      } else if (w == "MeshTextureCoords") {
        double count = 0;
        if (!NumberAt(open + 1, &count) || count != meshVertices_) problem = "a count other than the mesh's vertices";
      }
      if (!problem.empty()) return w + ": " + problem;
    }
    return "";
  }

 private:
  bool NumberAt(size_t i, double* v) const {
    if (i >= t_.size() || t_[i].kind != XToken::Number) return false;
    *v = t_[i].number;
    return true;
  }
  // N; N vectors; F; F faces of c indices below N.
  std::string Faces(size_t i, double* vertexCount, double* faceCount) const {
    double n = 0, f = 0, c = 0, index = 0;
    if (!NumberAt(i, &n) || n < 0) return "no vertex count";
    size_t at = i + 1 + size_t(n) * 3;
    if (n * 3 > double(t_.size()) || at > t_.size()) return "fewer vertices than declared";
    for (size_t k = i + 1; k < at; ++k)
      if (t_[k].kind != XToken::Number) return "fewer vertices than declared";
    if (!NumberAt(at, &f) || f < 0 || f > double(t_.size())) return "no face count";
    ++at;
    *vertexCount = n;
    *faceCount = f;
    for (size_t face = 0; face < size_t(f); ++face) {
      if (!NumberAt(at++, &c) || c > double(t_.size())) return "fewer faces than declared";
      if (c < 3) return "a face of fewer than three corners";  // the parser behind us aborts on these
      for (size_t k = 0; k < size_t(c); ++k) {
        if (!NumberAt(at++, &index)) return "a face shorter than declared";
        if (index < 0 || index >= n) return "a face index outside the vertex list";
      }
    }
    return "";
  }
  // nMaterials; nFaceIndexes; indices below nMaterials.
  std::string MaterialList(size_t i) const {
    double materials = 0, count = 0, index = 0;
    if (!NumberAt(i, &materials) || !NumberAt(i + 1, &count) || count < 0 || count > double(t_.size()))
      return "no counts";
    if (count != meshFaces_ && count != 1) return "material indices for another number of faces";
    for (size_t k = 0; k < size_t(count); ++k) {
      if (!NumberAt(i + 2 + k, &index)) return "fewer material indices than declared";
      if (index < 0 || index >= materials) return "a material index outside the material list";
    }
    // The materials themselves, each a Material block or a reference "{ Name }", must all
    // be there: the parser behind us takes a missing one for an empty list and crashes.
    return MaterialsPresent(i + 2 + size_t(count)) == materials ? "" : "materials missing from the list";
  }
  // A material's colour (4), power (1), specular (3) and emissive (3) come before anything else.
  std::string MaterialValues(size_t i) const {
    double v = 0;
    for (size_t k = 0; k < 11; ++k)
      if (!NumberAt(i + k, &v)) return "a material without its colours";
    return "";
  }
  // The number of materials in the list from token i on, or -1 when anything else stands
  // between them: the parser behind us skips such a token together with the material after it.
  double MaterialsPresent(size_t i) const {
    int depth = 0;
    double found = 0;
    for (; i < t_.size(); ++i) {
      const XToken& tok = t_[i];
      if (tok.kind == XToken::Open) {
        if (depth == 0 && i + 2 < t_.size() && t_[i + 1].kind == XToken::Word && t_[i + 2].kind == XToken::Close)
          ++found;  // a reference to a material defined elsewhere
        ++depth;
      } else if (tok.kind == XToken::Close) {
        if (depth-- == 0) break;  // the end of the material list
      } else if (depth == 0) {
        const bool material = tok.kind == XToken::Word && tok.word == "Material";
        const bool itsName = tok.kind == XToken::Word && i > 0 && t_[i - 1].kind == XToken::Word &&
                             t_[i - 1].word == "Material" && i + 1 < t_.size() && t_[i + 1].kind == XToken::Open;
        if (!material && !itsName) return -1;
        found += material;
      }
    }
    return found;
  }
  std::vector<XToken> t_;
  double meshVertices_ = 0, meshFaces_ = 0;  // of the last Mesh block, which its children follow
};

}  // namespace

std::string PreScanXFile(const std::string& bytes) {
  if (bytes.size() < 16 || bytes.compare(0, 4, "xof ") != 0) return "not a .x file";
  if (bytes.size() > kMaxFileBytes) return "file too large";
  std::string format = bytes.substr(8, 4);
  std::string floatBits = bytes.substr(12, 4);
  if (floatBits != "0032" && floatBits != "0064") return "unknown float size";
  size_t floatSize = floatBits == "0064" ? 8 : 4;
  std::string problem;
  if (format == "txt ") problem = PreScanText(bytes);
  else if (format == "bin ") problem = PreScanBinary(bytes, floatSize);
  else return "compressed or unknown format";
  if (!problem.empty()) return problem;
  return StructureCheck(XTokens(bytes, false)).Run();
}

bool ReadCheckedXFile(const std::string& path, std::string* bytes, std::string* why) {
  platform::BoundedFile file = platform::ReadRegularFile(path, kMaxFileBytes);
  if (!file.bytes) {
    *why = file.problem == platform::BoundedFile::Problem::TooLarge ? "file too large" : file.Why();
    return false;
  }
  *bytes = std::move(*file.bytes);
  if (std::string refused = PreScanXFile(*bytes); !refused.empty()) {
    *why = refused;
    return false;
  }
  return true;
}

void ComputeVertexNormals(MeshData& mesh) {
  for (Vertex& v : mesh.vertices) v.normal[0] = v.normal[1] = v.normal[2] = 0;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    Vertex& a = mesh.vertices[mesh.indices[i]];
    Vertex& b = mesh.vertices[mesh.indices[i + 1]];
    Vertex& c = mesh.vertices[mesh.indices[i + 2]];
    float e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
      e1[k] = b.position[k] - a.position[k];
      e2[k] = c.position[k] - a.position[k];
    }
    // Clockwise front faces in left-handed space: e1 × e2 points out of the front.
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    for (Vertex* v : {&a, &b, &c})
      for (int k = 0; k < 3; ++k) v->normal[k] += n[k];
  }
  for (Vertex& v : mesh.vertices) {
    float len = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
    if (len > 0)
      for (float& f : v.normal) f /= len;
  }
  mesh.hasNormals = true;
}
}  // namespace platform::mesh
