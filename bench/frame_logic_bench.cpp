// What one frame's logic costs without any drawing: the device accepts every call
// and does nothing. It also counts the meshes a frame draws (draws/frame): what the Windows
// benchmark's floor program (bench/windows/floor_d3d8.cpp) draws too.
#include <benchmark/benchmark.h>

#include "scene/scene_build.h"

namespace {
// Every texture request to NullD3DX succeeds with one of these, so no picture file is read.
class NullTexture : public d3d::Direct3DTexture8 {};
// Bumped by each NullMesh::DrawSubset call and reset just before the timed loop, so it holds only
// the draws made during the timed frames.
long draws = 0;

class NullMesh : public d3d::D3DXMesh {
 public:
  // Counts one per call, whatever the subset index, so a mesh drawn subset by subset counts once
  // per subset.
  d3d::HRESULT DrawSubset(uint32_t) override {
    ++draws;
    return 0;
  }
  uint32_t GetFVF() const override { return d3d::kFvfPositionNormalTex1; }
  // Every clone request fails, so the scene's own handling of a failed clone is part of what is
  // timed.
  d3d::HRESULT CloneMeshFVF(uint32_t, uint32_t, d3d::Direct3DDevice8*, std::shared_ptr<d3d::D3DXMesh>*) override {
    return d3d::E_FAIL;
  }
};
class NullDevice : public d3d::Direct3DDevice8 {
 public:
  d3d::HRESULT Clear(uint32_t, const d3d::RECT*, uint32_t, d3d::D3DCOLOR, float, uint32_t) override { return 0; }
  d3d::HRESULT BeginScene() override { return 0; }
  d3d::HRESULT EndScene() override { return 0; }
  d3d::HRESULT Present() override { return 0; }
  // The matrix is thrown away, so DoNotOptimize keeps the compiler from dropping the work that
  // computed it.
  d3d::HRESULT SetTransform(d3d::D3DTRANSFORMSTATETYPE, const d3d::D3DMATRIX& m) override {
    benchmark::DoNotOptimize(m);
    return 0;
  }
  // Hands back an all-zero matrix whatever transform is asked for.
  d3d::HRESULT GetTransform(d3d::D3DTRANSFORMSTATETYPE, d3d::D3DMATRIX* m) override {
    *m = {};
    return 0;
  }
  // A 1024 x 384 viewport with depth 0 to 1, the same size passed to SetupCamera below.
  d3d::HRESULT GetViewport(d3d::D3DVIEWPORT8* v) override {
    *v = {0, 0, 1024, 384, 0, 1};
    return 0;
  }
  d3d::HRESULT SetRenderState(d3d::D3DRENDERSTATETYPE, uint32_t) override { return 0; }
  d3d::HRESULT SetLight(uint32_t, const d3d::D3DLIGHT8&) override { return 0; }
  d3d::HRESULT LightEnable(uint32_t, bool) override { return 0; }
  d3d::HRESULT SetMaterial(const d3d::D3DMATERIAL8&) override { return 0; }
  d3d::HRESULT SetTexture(uint32_t, d3d::Direct3DTexture8*) override { return 0; }
};
class NullD3DX : public d3d::D3DX8 {
 public:
  d3d::HRESULT CreateTextureFromFile(d3d::Direct3DDevice8*, const std::string&,
                                     std::shared_ptr<d3d::Direct3DTexture8>* out) override {
    *out = std::make_shared<NullTexture>();
    return 0;
  }
  d3d::HRESULT CreateTextureFromFileEx(d3d::Direct3DDevice8*, const std::string&, uint32_t, uint32_t, uint32_t,
                                       uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, d3d::D3DCOLOR,
                                       std::shared_ptr<d3d::Direct3DTexture8>* out) override {
    *out = std::make_shared<NullTexture>();
    return 0;
  }
  // Whatever the path, each load yields one mesh with one default material and an empty texture
  // name.
  d3d::HRESULT LoadMeshFromX(const std::string&, uint32_t, d3d::Direct3DDevice8*, d3d::D3DXMaterialsBuffer* m,
                             uint32_t* count, std::shared_ptr<d3d::D3DXMesh>* out) override {
    m->materials.assign(1, {});
    m->textureNames.assign(1, "");
    *count = 1;
    *out = std::make_shared<NullMesh>();
    return 0;
  }
  // The bytes are ignored; the load goes through LoadMeshFromX with an empty path, so it yields
  // the same single mesh.
  d3d::HRESULT LoadMeshFromXInMemory(const uint8_t*, size_t, uint32_t options, d3d::Direct3DDevice8* device,
                                     d3d::D3DXMaterialsBuffer* m, uint32_t* count, std::shared_ptr<d3d::D3DXMesh>* out) override {
    return LoadMeshFromX("", options, device, m, count, out);
  }
  d3d::HRESULT ComputeNormals(d3d::D3DXMesh*) override { return 0; }
  d3d::HRESULT CreateFont(d3d::Direct3DDevice8*, const d3d::FontHandle&, std::shared_ptr<d3d::D3DXFont>* out) override {
    *out = std::make_shared<d3d::D3DXFont>();
    return 0;
  }
  d3d::HRESULT DrawText(d3d::D3DXFont*, d3d::D3DCOLOR, const std::string&, const d3d::RECT&, uint32_t) override {
    return 0;
  }
};

// Builds the scene once on the null device, then times only RenderFrame; each iteration moves the
// clock on by 10 ms.
void BM_FrameLogic(benchmark::State& state) {
  NullDevice device;
  NullD3DX d3dx;
  scene::DisplayFields fields;
  fields.Device = &device;
  fields.D3DX = &d3dx;
  core::Settings settings{0, 0, "", -160, 0, 10, 1};
  uint32_t tick = 1000;
  // The clock lambda captures tick by reference, so the frame sees each 10 ms step taken in the
  // loop.
  scene::SceneFrame frame(fields, settings, [&] { return tick; });
  scene::RandomSequence random;
  scene::BuildScene(fields, random, "/prog", "/prog");
  d3dx.CreateFont(&device, {"Arial", 8, true}, &fields.LabelFont);
  frame.SetupCamera(1024, 384);
  frame.ArmViewpoint();
  // Zeroed after the scene is built and the camera is set up, so draws made before the loop are
  // not counted.
  draws = 0;
  for (auto _ : state) {
    tick += 10;
    frame.RenderFrame();
  }
  // Average draws per timed frame; for example, 8500 draws over 100 iterations gives 85.
  state.counters["draws/frame"] = double(draws) / double(state.iterations());
}
BENCHMARK(BM_FrameLogic);
}  // namespace

BENCHMARK_MAIN();
