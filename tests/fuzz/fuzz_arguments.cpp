// The argument text, its mode letter and the lenient number reading.
#include <cstdint>
#include <string>

#include "core/launch_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  core::LaunchModeOf(text);
  core::PreviewHostWindow(text);
  core::PasswordDialogParent(text);
  core::LenientNumber(text);
  const char* argv[] = {"tessarin", text.c_str(), text.c_str()};
  core::ArgumentTextFromArgs(3, argv);
  return 0;
}
