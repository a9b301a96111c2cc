// A rendering device and utility library that record every call as a line of text
// and can be told to fail a call. Used to check the frame's order of device calls.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/render_device.h"

namespace testsupport {

struct CallLog {
  std::vector<std::string> calls;
  // A call whose text starts with one of these fails (each entry once, or always when sticky).
  std::vector<std::string> failOnce;
  std::vector<std::string> failAlways;

  d3d::HRESULT Record(const std::string& call) {
    calls.push_back(call);
    for (size_t i = 0; i < failOnce.size(); ++i)
      if (call.rfind(failOnce[i], 0) == 0) {
        failOnce.erase(failOnce.begin() + long(i));
        return d3d::E_FAIL;
      }
    for (const std::string& f : failAlways)
      if (call.rfind(f, 0) == 0) return d3d::E_FAIL;
    return d3d::D3D_OK;
  }
  size_t Exactly(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

class RecordingTexture : public d3d::Direct3DTexture8 {
 public:
  explicit RecordingTexture(std::string name) : name(std::move(name)) {}
  std::string name;
};

class RecordingMesh : public d3d::D3DXMesh {
 public:
  RecordingMesh(CallLog& log, std::string name, uint32_t fvf = d3d::kFvfPositionNormalTex1)
      : log_(log), name_(std::move(name)), fvf_(fvf) {}
  d3d::HRESULT DrawSubset(uint32_t s) override {
    return log_.Record("DrawSubset " + name_ + " " + std::to_string(s));
  }
  uint32_t GetFVF() const override { return fvf_; }
  d3d::HRESULT CloneMeshFVF(uint32_t options, uint32_t fvf, d3d::Direct3DDevice8*,
                            std::shared_ptr<d3d::D3DXMesh>* out) override {
    d3d::HRESULT hr = log_.Record("CloneMeshFVF " + name_ + " " + std::to_string(options) + " " +
                                  std::to_string(fvf));
    if (d3d::FAILED(hr)) return hr;
    *out = std::make_shared<RecordingMesh>(log_, name_, fvf);
    return hr;
  }

 private:
  CallLog& log_;
  std::string name_;
  uint32_t fvf_;
};

class RecordingFont : public d3d::D3DXFont {};

inline std::string Fmt(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

class RecordingDevice : public d3d::Direct3DDevice8 {
 public:
  explicit RecordingDevice(CallLog& log) : log_(log) {}
  d3d::D3DVIEWPORT8 viewport{0, 0, 1024, 384, 0, 1};
  std::map<uint32_t, d3d::D3DMATRIX> transforms;
  std::map<uint32_t, uint32_t> states;
  d3d::D3DLIGHT8 light;
  d3d::D3DMATERIAL8 material;
  d3d::Direct3DTexture8* texture = nullptr;

  d3d::HRESULT Clear(uint32_t, const d3d::RECT*, uint32_t flags, d3d::D3DCOLOR color, float z, uint32_t) override {
    std::ostringstream s;
    s << "Clear " << flags << " " << std::hex << color << std::dec << " " << z;
    return log_.Record(s.str());
  }
  d3d::HRESULT BeginScene() override { return log_.Record("BeginScene"); }
  d3d::HRESULT EndScene() override { return log_.Record("EndScene"); }
  d3d::HRESULT Present() override { return log_.Record("Present"); }
  d3d::HRESULT SetTransform(d3d::D3DTRANSFORMSTATETYPE state, const d3d::D3DMATRIX& m) override {
    d3d::HRESULT hr = log_.Record("SetTransform " + std::to_string(state));
    if (!d3d::FAILED(hr)) transforms[state] = m;
    return hr;
  }
  d3d::HRESULT GetTransform(d3d::D3DTRANSFORMSTATETYPE state, d3d::D3DMATRIX* m) override {
    *m = transforms[state];
    return log_.Record("GetTransform " + std::to_string(state));
  }
  d3d::HRESULT GetViewport(d3d::D3DVIEWPORT8* v) override {
    *v = viewport;
    return log_.Record("GetViewport");
  }
  d3d::HRESULT SetRenderState(d3d::D3DRENDERSTATETYPE state, uint32_t value) override {
    d3d::HRESULT hr = log_.Record("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
    if (!d3d::FAILED(hr)) states[state] = value;
    return hr;
  }
  d3d::HRESULT SetLight(uint32_t index, const d3d::D3DLIGHT8& l) override {
    light = l;
    return log_.Record("SetLight " + std::to_string(index));
  }
  d3d::HRESULT LightEnable(uint32_t index, bool enable) override {
    return log_.Record("LightEnable " + std::to_string(index) + " " + std::to_string(enable));
  }
  d3d::HRESULT SetMaterial(const d3d::D3DMATERIAL8& m) override {
    material = m;
    return log_.Record("SetMaterial " + Fmt(m.Ambient.r) + "," + Fmt(m.Ambient.g) + "," + Fmt(m.Ambient.b) + "," + Fmt(m.Ambient.a));
  }
  d3d::HRESULT SetTexture(uint32_t stage, d3d::Direct3DTexture8* t) override {
    texture = t;
    auto* rt = dynamic_cast<RecordingTexture*>(t);
    return log_.Record("SetTexture " + std::to_string(stage) + " " + (rt ? rt->name : std::string("none")));
  }

 private:
  CallLog& log_;
};

// Textures load from existing files only (or, with anyFile, from any name);
// meshes come from a table of names.
class RecordingD3DX : public d3d::D3DX8 {
 public:
  explicit RecordingD3DX(CallLog& log) : log_(log) {}
  bool anyFile = true;
  std::set<std::string> missingFiles;  // file names (after the last '/') that fail to load
  struct MeshFile {
    uint32_t fvf = d3d::kFvfPositionNormalTex1;
    std::vector<std::string> textureNames{""};
  };
  std::map<std::string, MeshFile> meshFiles;  // by file name
  MeshFile builtInMesh;                       // what a mesh loaded from memory is
  bool builtInFails = false;

  static std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

  d3d::HRESULT CreateTextureFromFile(d3d::Direct3DDevice8*, const std::string& path,
                                     std::shared_ptr<d3d::Direct3DTexture8>* out) override {
    return Load("CreateTextureFromFile ", path, out);
  }
  d3d::HRESULT CreateTextureFromFileEx(d3d::Direct3DDevice8*, const std::string& path, uint32_t, uint32_t,
                                       uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                       d3d::D3DCOLOR, std::shared_ptr<d3d::Direct3DTexture8>* out) override {
    return Load("CreateTextureFromFileEx ", path, out);
  }
  d3d::HRESULT LoadMeshFromX(const std::string& path, uint32_t options, d3d::Direct3DDevice8*,
                             d3d::D3DXMaterialsBuffer* materials, uint32_t* count,
                             std::shared_ptr<d3d::D3DXMesh>* out) override {
    d3d::HRESULT hr = log_.Record("LoadMeshFromX " + BaseName(path) + " " + std::to_string(options));
    auto it = meshFiles.find(BaseName(path));
    if (d3d::FAILED(hr) || it == meshFiles.end()) return d3d::D3DXERR_INVALIDDATA;
    materials->materials.clear();
    materials->textureNames = it->second.textureNames;
    for (size_t i = 0; i < it->second.textureNames.size(); ++i) {
      d3d::D3DMATERIAL8 m;
      m.Diffuse = {0.5f, 0.25f, float(i), 1};
      materials->materials.push_back(m);
    }
    *count = uint32_t(it->second.textureNames.size());
    *out = std::make_shared<RecordingMesh>(log_, BaseName(path), it->second.fvf);
    return hr;
  }
  d3d::HRESULT LoadMeshFromXInMemory(const uint8_t*, size_t size, uint32_t options, d3d::Direct3DDevice8*,
                                     d3d::D3DXMaterialsBuffer* materials, uint32_t* count,
                                     std::shared_ptr<d3d::D3DXMesh>* out) override {
    d3d::HRESULT hr = log_.Record("LoadMeshFromXInMemory " + std::to_string(options));
    if (d3d::FAILED(hr) || builtInFails || size == 0) return d3d::D3DXERR_INVALIDDATA;
    materials->materials.assign(builtInMesh.textureNames.size(), d3d::D3DMATERIAL8{});
    materials->textureNames = builtInMesh.textureNames;
    *count = uint32_t(builtInMesh.textureNames.size());
    *out = std::make_shared<RecordingMesh>(log_, "in memory", builtInMesh.fvf);
    return hr;
  }
  d3d::HRESULT ComputeNormals(d3d::D3DXMesh*) override { return log_.Record("ComputeNormals"); }
  d3d::HRESULT CreateFont(d3d::Direct3DDevice8*, const d3d::FontHandle& f,
                          std::shared_ptr<d3d::D3DXFont>* out) override {
    d3d::HRESULT hr = log_.Record("CreateFont " + f.face + " " + Fmt(f.points) + (f.bold ? " bold" : ""));
    if (!d3d::FAILED(hr)) *out = std::make_shared<RecordingFont>();
    return hr;
  }
  d3d::HRESULT DrawText(d3d::D3DXFont*, d3d::D3DCOLOR color, const std::string& text, const d3d::RECT& r,
                        uint32_t format) override {
    std::ostringstream s;
    s << "DrawText " << std::hex << color << std::dec << " " << text << " " << r.left << "," << r.top << ","
      << r.right << "," << r.bottom << " " << format;
    return log_.Record(s.str());
  }

 private:
  d3d::HRESULT Load(const std::string& what, const std::string& path,
                    std::shared_ptr<d3d::Direct3DTexture8>* out) {
    std::string name = BaseName(path);
    d3d::HRESULT hr = log_.Record(what + name);
    if (d3d::FAILED(hr) || missingFiles.count(name)) return d3d::D3DXERR_INVALIDDATA;
    *out = std::make_shared<RecordingTexture>(name);
    return hr;
  }
  CallLog& log_;
};
}  // namespace testsupport
