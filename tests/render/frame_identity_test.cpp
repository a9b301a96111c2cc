// Whole frames of the real scene with fixed time steps, compared pixel for pixel with the
// reference frames kept beside this test: drawing may get faster, never different.
// TESSARIN_UPDATE_REFERENCE=1 writes the references anew.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/gl_device.h"
#include "platform/render/gl_renderer.h"
#include "scene/scene_build.h"
#include "scene/texture_files.h"
#include "tests/support/temp_dir.h"

namespace {
const std::string kReferences = TESSARIN_SOURCE_DIR "/tests/render/reference";

struct RealScene {
  testsupport::TempDir folder;
  QWidget area;
  std::unique_ptr<platform::gl::GlDevice> device;
  std::unique_ptr<d3d::D3DX8> d3dx;
  scene::DisplayFields fields;
  core::Settings settings{0, 0, "", -160, 0, 10, 1};
  uint32_t tick = 5000;
  scene::RandomSequence random;
  scene::SceneFrame frame{fields, settings, [this] { return tick; }};

  explicit RealScene(platform::gl::DeviceKind kind, QSize size = {512, 192}) {
    area.setGeometry(QRect(QPoint(0, 0), size));
    area.show();
    QApplication::processEvents();
    for (const char* mesh : {"Vantorel1.x", "Vantorel2.x"})
      std::filesystem::copy_file(std::string(TESSARIN_SOURCE_DIR "/assets/meshes/") + mesh, folder / mesh);
    scene::WriteTextureFiles(folder.path());
    std::string why;
    device = platform::gl::GlDevice::Create(&area, kind, &why);
    device->CaptureFrames(true);
    d3dx = platform::gl::CreateD3DX();
    fields.Device = device.get();
    fields.D3DX = d3dx.get();
    scene::BuildScene(fields, random, folder.path(), folder.path());
    d3dx->CreateFont(device.get(), {"Arial", 8, true}, &fields.LabelFont);
    frame.SetupCamera(size.width(), size.height());
    frame.ArmViewpoint();
  }
  QImage Frame(uint32_t ms) {
    tick += ms;
    frame.RenderFrame();
    return device->GrabFrame();
  }
  // The current frame once more, with time standing still.
  QImage SameFrameAgain() { return Frame(0); }
};

int DifferingPixels(const QImage& a, const QImage& b) {
  QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size()) return x.width() * x.height();
  int differing = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int col = 0; col < x.width(); ++col) differing += x.pixel(col, row) != y.pixel(col, row);
  return differing;
}
}  // namespace

// The first pass makes the mip levels (and keeps them); the second takes them from the cache.
TEST(FrameIdentity, FramesMatchTheirReferences) {
  const bool update = std::getenv("TESSARIN_UPDATE_REFERENCE") != nullptr;
  testsupport::TempDir cache;
  const std::string previousCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  for (const char* pass : {"levels generated", "levels from the cache"}) {
    RealScene scene(platform::gl::DeviceKind::Hardware);
    // Frame steps: the first frame (step 0), then whole seconds of turning and travelling.
    const uint32_t steps[] = {0, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900, 900};
    int compared = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
      QImage shot = scene.Frame(steps[i]).convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(shot.size(), QSize(512, 192));
      if (i % 3 != 0) continue;
      std::string file = kReferences + "/frame" + std::to_string(i) + ".png";
      if (update) {
        std::filesystem::create_directories(kReferences);
        ASSERT_TRUE(shot.save(QString::fromStdString(file)));
        continue;
      }
      QImage reference(QString::fromStdString(file));
      ASSERT_FALSE(reference.isNull()) << file << " is missing: run with TESSARIN_UPDATE_REFERENCE=1";
      EXPECT_EQ(DifferingPixels(shot, reference), 0) << "frame " << i << ", " << pass;
      ++compared;
    }
    if (!update) {
      EXPECT_EQ(compared, 5);
    }
    EXPECT_FALSE(std::filesystem::is_empty(cache / "tessarin/mip-levels")) << pass;
  }
  setenv("XDG_CACHE_HOME", previousCache.c_str(), 1);
}

// Hiding a texture's upper mip levels for draws that cannot reach them must not change a pixel.
// At the display's size: the star field looked at level, up at its pole and down; planets and
// the Sun filling the view, near and far, each drawn with and without the shortcut.
TEST(FrameIdentity, MipLevelShortcutChangesNoPixel) {
  RealScene scene(platform::gl::DeviceKind::Hardware, {1024, 384});
  platform::gl::Renderer& renderer = scene.device->renderer();
  scene.Frame(0);
  camera::Camera& camera = *scene.fields.Camera;
  struct View {
    std::string name;
    d3d::D3DVECTOR from, to;
  };
  std::vector<View> views;
  const d3d::D3DVECTOR start = camera.Position();
  auto offset = [](d3d::D3DVECTOR v, float dx, float dy, float dz) { return d3d::D3DVECTOR{v.x + dx, v.y + dy, v.z + dz}; };
  views.push_back({"level", start, offset(start, 100, 0, 0)});
  views.push_back({"up at the pole", start, offset(start, 0.5f, 1000, 0)});
  views.push_back({"steeply up", start, offset(start, 300, 1000, 0)});
  views.push_back({"down", start, offset(start, 0, -1000, 200)});
  for (int body : {0, 3, 5, 6}) {  // the Sun, the Earth, Jupiter, ringed Saturn
    const scene::Body& b = scene.fields.Bodies[body];
    const float radius = 2.5f * b.Scale.x;
    for (float distance : {1.6f, 4.0f, 30.0f})
      views.push_back({"body " + std::to_string(body) + " at " + std::to_string(distance) + " radii",
                       offset(b.Location, radius * distance * 0.6f, radius * distance * 0.3f, radius * distance * 0.74f),
                       b.Location});
  }
  uint64_t shortcuts = 0;
  for (const View& v : views) {
    camera.MoveAbs(v.from.x, v.from.y, v.from.z);
    camera.LookAt(v.to);
    renderer.SetMipLevelShortcut(true);
    const uint64_t before = renderer.BaseLevelOnlyDraws();
    QImage fast = scene.SameFrameAgain();
    shortcuts += renderer.BaseLevelOnlyDraws() - before;
    renderer.SetMipLevelShortcut(false);
    QImage full = scene.SameFrameAgain();
    EXPECT_EQ(DifferingPixels(fast, full), 0) << v.name;
  }
  EXPECT_GT(shortcuts, 0u);  // the comparison is only worth something when the shortcut was taken
}

TEST(FrameIdentity, HardwareAndReferenceDevicesAgree) {
  RealScene hardware(platform::gl::DeviceKind::Hardware);
  RealScene reference(platform::gl::DeviceKind::Reference);
  for (uint32_t step : {0u, 900u, 900u, 900u}) {
    QImage a = hardware.Frame(step).convertToFormat(QImage::Format_RGB32);
    QImage b = reference.Frame(step).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), b.size());
    int far = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        far += d > 4;
      }
    EXPECT_LT(far, a.width() * a.height() / 1000) << "pixels more than a few levels apart";
  }
}
