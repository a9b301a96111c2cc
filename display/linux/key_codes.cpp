#include "display/linux/key_codes.h"

#include <Qt>
#include <utility>

#include "display/session_input.h"

namespace display {
namespace {
// Only the keys a rule of the display looks at; every other key is one and the same.
constexpr std::pair<int, int> kKeysThatMatter[] = {
    {Qt::Key_Left, kVkLeft},
    {Qt::Key_Right, kVkRight},
};
}  // namespace

int WindowsKeyCodeOf(int qtKey) {
  for (const auto& [qt, windows] : kKeysThatMatter)
    if (qt == qtKey) return windows;
  return kVkOther;
}
}  // namespace display
