// The argument text, its mode letter and the lenient number reading.
#include <cstdint>
#include <string>

#include "startup/launch_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  startup::LaunchModeOf(text);
  startup::PreviewHostWindow(text);
  startup::PasswordDialogParent(text);
  startup::LenientNumber(text);
  const char* argv[] = {"tessarin", text.c_str(), text.c_str()};
  startup::ArgumentTextFromArgs(3, argv);
  return 0;
}
