// A decoded picture as the program hands it around: plain pixels, no library's image type.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {
// Decoded pixels, rows top-down, each 0xAARRGGBB; the density the file gave (0 unknown).
struct Pixels {
  int width = 0, height = 0;
  int dotsPerMeterX = 0, dotsPerMeterY = 0;
  std::vector<uint32_t> argb;
  bool empty() const { return argb.empty(); }
};
}  // namespace platform
