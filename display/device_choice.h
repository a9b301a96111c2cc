// Which rendering devices a run tries, in order: the hardware device, then the reference
// (software) one; TESSARIN_DEVICE=hardware or =reference names the only one to try.
#pragma once
#include <vector>

namespace display {
enum class RenderDevice { Hardware, Reference };

std::vector<RenderDevice> DevicesToTry();
const char* NameOf(RenderDevice device);
}  // namespace display
