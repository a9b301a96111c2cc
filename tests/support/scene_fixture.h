// A whole scene built against the recording device, with the camera set up.
#pragma once
#include "scene/scene_build.h"
#include "scene/scene_frame.h"
#include "tests/support/recording_device.h"

namespace testsupport {
struct SceneFixture {
  CallLog log;
  RecordingDevice device{log};
  RecordingD3DX d3dx{log};
  scene::DisplayFields fields;
  core::Settings settings{0, 0, "", 0, 2, 10, 1};
  uint32_t tick = 100000;
  scene::RandomSequence random;
  scene::SceneFrame frame{fields, settings, [this] { return tick; }};

  SceneFixture() {
    d3dx.meshFiles["Vantorel1.x"] = {};
    d3dx.meshFiles["Vantorel2.x"] = {};
    fields.Device = &device;
    fields.D3DX = &d3dx;
  }
  void Build() {
    scene::BuildScene(fields, random, "/prog", "/prog");
    d3dx.CreateFont(&device, {"Arial", 8, true}, &fields.LabelFont);
    frame.SetupCamera(1024, 384);
    frame.ArmViewpoint();
    log.calls.clear();
  }
  // Runs one frame after ms milliseconds and returns the calls it made.
  std::vector<std::string> Frame(uint32_t ms = 10) {
    tick += ms;
    log.calls.clear();
    frame.RenderFrame();
    return log.calls;
  }
};
}  // namespace testsupport
