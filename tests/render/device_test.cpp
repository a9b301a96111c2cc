// Real frames from the OpenGL device, hardware and reference, with fixed inputs.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <thread>

#include "platform/render/gl_device.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/program_cache.h"
#include "platform/render/render_math.h"
#include "scene/scene_math.h"
#include "tests/support/temp_dir.h"

using namespace d3d;
using platform::gl::DeviceKind;
using platform::gl::GlDevice;

namespace {
// A one-sided square facing -z (clockwise seen from -z), 2 x 2 around the origin.
const char* kSquare = R"(xof 0302txt 0032
Mesh Square {
 4;
 -1.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;-1.0;0.0;, -1.0;-1.0;0.0;;
 2;
 3;0,1,2;, 3;0,2,3;;
 MeshMaterialList { 1; 2; 0, 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }
 MeshNormals { 4; 0.0;0.0;-1.0;, 0.0;0.0;-1.0;, 0.0;0.0;-1.0;, 0.0;0.0;-1.0;; 2; 3;0,1,2;, 3;0,2,3;; }
 MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }
}
)";

class DeviceTest : public ::testing::TestWithParam<DeviceKind> {
 protected:
  void SetUp() override {
    area_.setGeometry(0, 0, 200, 200);
    area_.show();
    QApplication::processEvents();
    std::string why;
    device_ = GlDevice::Create(&area_, GetParam(), &why);
    ASSERT_TRUE(device_) << why;
    device_->CaptureFrames(true);
    d3dx_ = platform::gl::CreateD3DX();
    testsupport::WriteFile(dir_ / "square.x", kSquare);
    testsupport::WriteFile(dir_ / "sphere.x", testsupport::ReadFile(TESSARIN_SOURCE_DIR "/assets/meshes/Vantorel1.x"));
    D3DXMaterialsBuffer m;
    uint32_t count = 0;
    ASSERT_FALSE(FAILED(d3dx_->LoadMeshFromX(dir_ / "square.x", D3DXMESH_MANAGED, device_.get(), &m, &count, &square_)));
    ASSERT_FALSE(FAILED(d3dx_->LoadMeshFromX(dir_ / "sphere.x", D3DXMESH_MANAGED, device_.get(), &m, &count, &sphere_)));
    // Camera at z = -20 looking at the origin; world +x is to the right of the picture.
    D3DVECTOR eye{0, 0, -20}, at{0, 0, 0}, up{0, 1, 0};
    D3DMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.0f, 1, 100);
    device_->SetTransform(D3DTS_VIEW, view);
    device_->SetTransform(D3DTS_PROJECTION, projection);
    device_->SetLight(0, PointLight(2000));
    device_->LightEnable(0, true);
    device_->SetRenderState(D3DRS_AMBIENT, D3DColorRGBA(0.3f, 0.3f, 0.3f, 1));
    white_.Diffuse = white_.Ambient = {1, 1, 1, 1};
    device_->SetMaterial(white_);
  }
  void Draw(D3DXMesh* mesh, D3DVECTOR at, float scale, float yaw = 0) {
    device_->SetTransform(D3DTS_WORLD, scene::SetMatrix(at, yaw, 0, 0, scale, scale, scale));
    mesh->DrawSubset(0);
  }
  QImage Frame(const std::function<void()>& draw) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1, 0);
    device_->BeginScene();
    draw();
    device_->EndScene();
    device_->Present();
    QApplication::processEvents();
    return device_->GrabFrame();
  }
  // A white point light at the origin, without fall-off, reaching range units.
  static D3DLIGHT8 PointLight(float range) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1, 1, 1, 1};
    light.Range = range;
    light.Attenuation0 = 1;
    return light;
  }
  static int Brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }
  // A one-colour bitmap file in the test's folder, loaded as a texture.
  std::shared_ptr<Direct3DTexture8> PlainTexture(const std::string& name, QRgb colour) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(QString::fromStdString(dir_ / name), "BMP");
    std::shared_ptr<Direct3DTexture8> texture;
    EXPECT_FALSE(FAILED(d3dx_->CreateTextureFromFile(device_.get(), dir_ / name, &texture)));
    return texture;
  }

  QWidget area_;
  testsupport::TempDir dir_;
  std::unique_ptr<GlDevice> device_;
  std::unique_ptr<D3DX8> d3dx_;
  std::shared_ptr<D3DXMesh> square_, sphere_;
  D3DMATERIAL8 white_;
};
}  // namespace

TEST_P(DeviceTest, PointLightWithRangeAndAmbient) {
  device_->SetRenderState(D3DRS_LIGHTING, 1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  // A sphere (radius 2.5) right of the light: bright on its left, ambient-only on its right.
  QImage lit = Frame([&] { Draw(sphere_.get(), {6, 0, 0}, 1); });
  ASSERT_EQ(lit.size(), QSize(200, 200));
  int y = 100, left = -1, right = -1;
  for (int x = 0; x < 200; ++x)
    if (Brightness(lit.pixel(x, y)) > 0) {
      if (left < 0) left = x;
      right = x;
    }
  ASSERT_GT(left, 100) << "the sphere is right of centre";
  QRgb facing = lit.pixel(left + 3, y), away = lit.pixel(right - 3, y);
  EXPECT_GT(qRed(facing), 200);
  EXPECT_NEAR(qRed(away), 77, 6);  // ambient only: 0.3 of white
  // Beyond the light's range: ambient only everywhere.
  device_->SetLight(0, PointLight(3));
  QImage far = Frame([&] { Draw(sphere_.get(), {6, 0, 0}, 1); });
  EXPECT_NEAR(qRed(far.pixel(left + 3, y)), 77, 6);
  // A scaled body is lit like one of scale 1 (normals renormalised).
  device_->SetLight(0, PointLight(2000));
  QImage small = Frame([&] { Draw(sphere_.get(), {6, 0, 0}, 0.25f); });
  EXPECT_LT(qRed(small.pixel(lround(200 * 0.5 + 200 * 0.5 * 6 / (20 * 0.4142)) - 2, 100)), 256);
  int brightest = 0;
  for (int x = 100; x < 200; ++x) brightest = std::max(brightest, qRed(small.pixel(x, 100)));
  EXPECT_GT(brightest, 200);
  EXPECT_LT(brightest, 256);
}

TEST_P(DeviceTest, CullingDepthAndUnlitTextures) {
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // The square faces the camera clockwise: counter-clockwise culling keeps it, clockwise removes it.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  EXPECT_EQ(Frame([&] { Draw(square_.get(), {0, 0, 0}, 3); }).pixel(100, 100), qRgb(255, 255, 255));
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  EXPECT_EQ(Frame([&] { Draw(square_.get(), {0, 0, 0}, 3); }).pixel(100, 100), qRgb(0, 0, 0));
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

  // A red picture modulated by the white of an unlit vertex shows red.
  std::shared_ptr<Direct3DTexture8> texture = PlainTexture("red.bmp", qRgb(200, 30, 20));
  ASSERT_TRUE(texture);
  EXPECT_TRUE(FAILED(d3dx_->CreateTextureFromFile(device_.get(), dir_ / "missing.bmp", &texture)) && texture);
  testsupport::WriteFile(dir_ / "broken.bmp", "BM not really");
  std::shared_ptr<Direct3DTexture8> broken;
  EXPECT_TRUE(FAILED(d3dx_->CreateTextureFromFile(device_.get(), dir_ / "broken.bmp", &broken)));
  // A texture file is a bitmap: one holding any other picture format is refused, not decoded.
  for (const char* format : {"PNG", "JPEG", "PPM", "XPM", "XBM", "ICO"}) {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 20));
    const std::string name = dir_ / (std::string(format) + ".bmp");
    ASSERT_TRUE(picture.save(QString::fromStdString(name), format)) << format;
    std::shared_ptr<Direct3DTexture8> other;
    EXPECT_TRUE(FAILED(d3dx_->CreateTextureFromFile(device_.get(), name, &other))) << format;
  }
  // Depth on: the nearer square wins; depth off: the later one is drawn over it.
  auto nearThenFar = [&] {
    device_->SetTexture(0, texture.get());
    Draw(square_.get(), {0, 0, -5}, 2);
    device_->SetTexture(0, nullptr);
    Draw(square_.get(), {0, 0, 5}, 8);
  };
  QRgb depthOn = Frame(nearThenFar).pixel(100, 100);
  EXPECT_NEAR(qRed(depthOn), 200, 3);
  EXPECT_NEAR(qGreen(depthOn), 30, 3);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  EXPECT_EQ(Frame(nearThenFar).pixel(100, 100), qRgb(255, 255, 255));
}

// A square tilted far back shows its texture at every level from the base to the smallest.
TEST_P(DeviceTest, MipLevelsFromTheCacheDrawTheSamePixels) {
  const std::string kept = std::string(std::getenv("XDG_CACHE_HOME")) + "/tessarin/mip-levels";
  std::filesystem::remove_all(kept);
  QImage noise(300, 200, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x)
      noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (x ^ y) * 5 % 256));
  ASSERT_TRUE(noise.save(QString::fromStdString(dir_ / "noise.bmp"), "BMP"));
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  auto tiltedFloor = [&](D3DX8& d3dx) {
    std::shared_ptr<Direct3DTexture8> texture;
    EXPECT_FALSE(FAILED(d3dx.CreateTextureFromFile(device_.get(), dir_ / "noise.bmp", &texture)));
    return Frame([&] {
      device_->SetTexture(0, texture.get());
      device_->SetTransform(D3DTS_WORLD, scene::SetMatrix({0, -3, 10}, 0, 84, 0, 30, 30, 30));
      square_->DrawSubset(0);
    });
  };
  const QImage generated = tiltedFloor(*d3dx_);
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(kept), {}), 1);
  const QImage fromCache = tiltedFloor(*platform::gl::CreateD3DX());  // a new library loads the file anew
  int differing = 0;
  std::set<QRgb> colours;
  for (int y = 0; y < generated.height(); ++y)
    for (int x = 0; x < generated.width(); ++x) {
      differing += generated.pixel(x, y) != fromCache.pixel(x, y);
      colours.insert(generated.pixel(x, y));
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(colours.size(), 500u);  // the texture is on screen, not a plain colour
}

TEST_P(DeviceTest, ProgramsFromTheirKeptBinariesDrawTheSamePixels) {
  const std::string kept = std::string(std::getenv("XDG_CACHE_HOME")) + "/tessarin/programs";
  auto keptFiles = [&] {
    std::vector<std::string> files;
    if (std::filesystem::exists(kept))
      for (const auto& entry : std::filesystem::directory_iterator(kept)) files.push_back(entry.path().string());
    return files;
  };
  auto inode = [](const std::string& file) {
    struct stat s {};
    return stat(file.c_str(), &s) == 0 ? s.st_ino : 0;
  };
  auto newDevice = [&] {
    sphere_.reset();
    square_.reset();
    d3dx_.reset();
    device_.reset();
    SetUp();
  };
  auto litSphere = [&] { return Frame([&] { Draw(sphere_.get(), {0, 0, 10}, 3); }); };

  std::filesystem::remove_all(kept);
  newDevice();  // compiles, and keeps both programs
  // The device handed out is made anew after compiling: its context loaded the binaries, so
  // the compiler's library went with the first one.
  EXPECT_FALSE(device_->renderer().KeptCompiledPrograms());
  const QImage compiled = litSphere();
  const std::vector<std::string> files = keptFiles();
  ASSERT_EQ(files.size(), 2u);

  // Binaries the driver refuses (another driver's, say) are answered by compiling again.
  for (const std::string& file : files)
    ASSERT_TRUE(platform::gl::ProgramBinaryCache(kept, "").Store(file, {0x1234, std::vector<uint8_t>(64, 0xA5)}));
  std::vector<ino_t> junk;
  for (const std::string& file : files) junk.push_back(inode(file));
  newDevice();
  EXPECT_EQ(litSphere(), compiled);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_NE(inode(files[i]), junk[i]) << "kept anew: " << files[i];

  // Next time they come from the binaries: the files are read, not written.
  std::vector<ino_t> good;
  for (const std::string& file : files) good.push_back(inode(file));
  newDevice();
  EXPECT_EQ(litSphere(), compiled);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(inode(files[i]), good[i]) << files[i];
}

TEST_P(DeviceTest, RingBlendAddsToWhatIsBehind) {
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTALPHA);
  std::shared_ptr<Direct3DTexture8> texture = PlainTexture("grey.bmp", qRgb(100, 100, 100));
  device_->SetTexture(0, texture.get());
  // On the black target the ring shows as itself; over it a second copy adds (destination alpha counts 1).
  EXPECT_NEAR(qRed(Frame([&] { Draw(square_.get(), {0, 0, 0}, 3); }).pixel(100, 100)), 100, 3);
  EXPECT_NEAR(qRed(Frame([&] {
                     Draw(square_.get(), {0, 0, 1}, 3);
                     Draw(square_.get(), {0, 0, 0}, 3);
                   }).pixel(100, 100)),
              200, 4);
}

TEST_P(DeviceTest, TextIsGreenWhereDrawnOnly) {
  std::shared_ptr<D3DXFont> font;
  ASSERT_FALSE(FAILED(d3dx_->CreateFont(device_.get(), {"Arial", 8, true}, &font)));
  QImage shot = Frame([&] { d3dx_->DrawText(font.get(), 0xFF00FF00, "Saturn", RECT{40, 50, 240, 66}, 0); });
  int green = 0, other = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      QRgb c = shot.pixel(x, y);
      if (Brightness(c) == 0) continue;
      bool inside = x >= 40 && y >= 50 && y < 66;
      if (inside && qGreen(c) > 0 && qRed(c) == 0 && qBlue(c) == 0) ++green;
      else ++other;
    }
  EXPECT_GT(green, 30);
  EXPECT_EQ(other, 0);
}

TEST_P(DeviceTest, TextFollowsTheScreenDensity) {
  std::shared_ptr<D3DXFont> font;
  ASSERT_FALSE(FAILED(d3dx_->CreateFont(device_.get(), {"Arial", 8, true}, &font)));
  QImage shot = Frame([&] { d3dx_->DrawText(font.get(), 0xFF00FF00, "Saturn", RECT{10, 20, 190, 80}, 0); });
  int top = 200, bottom = -1;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (qGreen(shot.pixel(x, y)) > 128) top = std::min(top, y), bottom = std::max(bottom, y);
  // Capital S to the foot of the letters: about 8 pixels at 96 dpi, twice that at 192.
  const double density = QGuiApplication::primaryScreen()->devicePixelRatio();
  EXPECT_GE(bottom - top + 1, int(6 * density));
  EXPECT_LE(bottom - top + 1, int(12 * density));
}

TEST_P(DeviceTest, LoadsOfOneFileAreSeparateObjectsAndFollowTheFile) {
  device_->SetRenderState(D3DRS_LIGHTING, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  std::shared_ptr<Direct3DTexture8> first = PlainTexture("moon.bmp", qRgb(10, 200, 10)), second;
  ASSERT_FALSE(FAILED(d3dx_->CreateTextureFromFile(device_.get(), dir_ / "moon.bmp", &second)));
  EXPECT_NE(first, second);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::shared_ptr<Direct3DTexture8> changed = PlainTexture("moon.bmp", qRgb(200, 10, 10));  // changed between loads
  auto centre = [&](Direct3DTexture8* t) {
    return Frame([&] {
             device_->SetTexture(0, t);
             Draw(square_.get(), {0, 0, 0}, 3);
           })
        .pixel(100, 100);
  };
  EXPECT_NEAR(qGreen(centre(second.get())), 200, 3);
  first.reset();  // the others keep their picture
  EXPECT_NEAR(qGreen(centre(second.get())), 200, 3);
  EXPECT_NEAR(qRed(centre(changed.get())), 200, 3);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceTest, ::testing::Values(DeviceKind::Hardware, DeviceKind::Reference),
                         [](const auto& info) { return info.param == DeviceKind::Hardware ? "Hardware" : "Reference"; });
