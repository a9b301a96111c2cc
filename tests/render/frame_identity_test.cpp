// Whole frames of the real scene with fixed time steps, compared pixel for pixel with the
// reference frames kept beside this test: drawing may get faster, never different.
// TESSARIN_UPDATE_REFERENCE=1 writes the references anew.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "platform/d3d/gl_device.h"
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
  view::DisplayFields fields;
  startup::Settings settings{0, 0, "", -160, 0, 10, 1};
  uint32_t tick = 5000;
  scene::RandomSequence random;
  view::SceneFrame frame{fields, settings, [this] { return tick; }};

  explicit RealScene(platform::gl::DeviceKind kind) {
    area.setGeometry(0, 0, 512, 192);
    area.show();
    QApplication::processEvents();
    for (const char* mesh : {"Vantorel1.x", "Vantorel2.x"})
      std::filesystem::copy_file(std::string(TESSARIN_SOURCE_DIR "/assets/meshes/") + mesh, folder / mesh);
    scene::WriteTextureFiles(folder.path());
    std::string why;
    platform::gl::GlDevice::Create(&area, kind, &device, &why);
    device->CaptureFrames(true);
    d3dx = platform::gl::CreateD3DX();
    fields.Device = device.get();
    fields.D3DX = d3dx.get();
    scene::BuildScene(fields, random, folder.path());
    d3dx->CreateFont(device.get(), {"Arial", 8, true}, &fields.LabelFont);
    frame.SetupCamera(512, 192);
    frame.ArmViewpoint();
  }
  QImage Frame(uint32_t ms) {
    tick += ms;
    frame.RenderFrame();
    return device->GrabFrame();
  }
};
}  // namespace

TEST(FrameIdentity, FramesMatchTheirReferences) {
  const bool update = std::getenv("TESSARIN_UPDATE_REFERENCE") != nullptr;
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
    reference = reference.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 512; ++x) differing += shot.pixel(x, y) != reference.pixel(x, y);
    EXPECT_EQ(differing, 0) << "frame " << i;
    ++compared;
  }
  if (!update) EXPECT_EQ(compared, 5);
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
