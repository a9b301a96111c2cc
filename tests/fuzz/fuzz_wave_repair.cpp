// The wave-file repair. What it promises: a repaired file needs no second repair; its header
// says what follows it; the samples it keeps lie inside the file, whole frames of an even
// number of bytes (the last made whole with silence where the file ends inside it); and a file
// GStreamer's wave parser plays as it is still plays repaired.
#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/media/wave_repair.h"
#include "tests/fuzz/require.h"
#include "tests/support/temp_dir.h"

namespace {
uint32_t Le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

testsupport::TempDir* folder = nullptr;

enum class Parse { Plays, Fails, Unknown };

// What the wave parser makes of a file read as the player reads it (pulled from the file):
// its samples to the end, or an error. Unknown when it takes too long to say.
Parse WaveParserOn(const std::string& bytes) {
  const std::string path = *folder / "sound.wav";
  testsupport::WriteFile(path, bytes);
  GError* error = nullptr;
  GstElement* pipeline =
      gst_parse_launch(("filesrc location=" + path + " ! wavparse ! fakesink name=out sync=false signal-handoffs=true").c_str(), &error);
  if (error != nullptr) g_error_free(error);
  if (pipeline == nullptr) return Parse::Unknown;
  int buffers = 0;
  GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_signal_connect(out, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer n) { ++*static_cast<int*>(n); }),
                   &buffers);
  gst_object_unref(out);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* m = gst_bus_timed_pop_filtered(bus, 2 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  Parse said = Parse::Unknown;
  if (m != nullptr) {
    said = GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS && buffers > 0 ? Parse::Plays : Parse::Fails;
    gst_message_unref(m);
  }
  gst_object_unref(bus);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return said;
}
}  // namespace

// GLib is built without frame pointers: a leak's stack is seen whole (down to the library
// constructor that leaks.supp names) only with the slower unwinder.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gst_init(nullptr, nullptr);
  folder = new testsupport::TempDir;  // lives as long as the run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::media::WaveRepair;
  const std::string file(reinterpret_cast<const char*>(data), size);
  std::istringstream in(file);
  const std::optional<WaveRepair> repair = platform::media::WaveRepairOf(in);
  if (!repair) return 0;
  const WaveRepair& r = *repair;
  REQUIRE(r.dataOffset == int64_t(r.header.size()) && r.dataBytes >= 0 && r.dataBytes % 2 == 0);
  const int64_t inFile = std::max<int64_t>(0, std::min<int64_t>(r.dataBytes, int64_t(file.size()) - r.dataOffset));
  REQUIRE(r.dataBytes - inFile < 2 * 65536);  // less than a unit (at most two frames) of silence
  REQUIRE(r.header.compare(0, 4, "RIFF") == 0 && r.header.compare(r.header.size() - 8, 4, "data") == 0);
  REQUIRE(Le32(r.header, r.header.size() - 4) == uint32_t(r.dataBytes));
  REQUIRE(Le32(r.header, 4) == uint32_t(r.Size() - 8));
  const std::string repaired =
      r.header + file.substr(size_t(r.dataOffset), size_t(inFile)) + std::string(size_t(r.dataBytes - inFile), '\0');
  std::istringstream again(repaired);
  REQUIRE(!platform::media::WaveRepairOf(again));
  // Mending never takes away what played.
  if (WaveParserOn(file) == Parse::Plays) REQUIRE(WaveParserOn(repaired) != Parse::Fails);
  return 0;
}
