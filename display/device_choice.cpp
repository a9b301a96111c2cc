/*
 * Reads the TESSARIN_DEVICE environment variable to choose the devices a run tries. An unset
 * variable, or any value other than the two exact names, gives both devices, hardware first.
 */
#include "display/device_choice.h"

#include <cstdlib>
#include <cstring>

namespace display {
std::vector<RenderDevice> DevicesToTry() {
  const char* choice = std::getenv("TESSARIN_DEVICE");
  if (choice && std::strcmp(choice, "hardware") == 0) return {RenderDevice::Hardware};
  if (choice && std::strcmp(choice, "reference") == 0) return {RenderDevice::Reference};
  return {RenderDevice::Hardware, RenderDevice::Reference};
}

const char* NameOf(RenderDevice device) {
  return device == RenderDevice::Hardware ? "hardware" : "reference";
}
}  // namespace display
