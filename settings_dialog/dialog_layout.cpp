/*
 * Derives what a window system needs from the shared layout: the texts to translate, a fitting
 * scale that Scaled and FontPixels then apply, and arrow and tab movement inside a three-choice
 * group.
 */
#include "settings_dialog/dialog_layout.h"

#include <algorithm>
#include <cmath>

#include "core/captions.h"

namespace settings_dialog {

std::vector<const char*> TextsPeopleRead() {
  std::vector<const char*> texts = {core::kDialogCaption, kConfirmCaption,   kCancelCaption,        kChooseFileCaption,
                                    kNoBrowserMessage,    kNotSavedMessage, kFileChooserTitle,     kFileChooserFilterName};
  texts.insert(texts.end(), kMusicCaptions.begin(), kMusicCaptions.end());
  texts.insert(texts.end(), kTurnCaptions.begin(), kTurnCaptions.end());
  for (const FixedCaption& c : kFixedCaptions) texts.push_back(c.text);
  return texts;
}

double FitScale(int availableWidth, int availableHeight) {
  // The window's frame keeps its size; the client area is what shrinks.
  const double width = double(availableWidth - kFrameWidth) / kDialogArea.width;
  const double height = double(availableHeight - kFrameHeight) / kDialogArea.height;
  // Example: a free area of 429 by 300 gives min(423/423, 275/411 ≈ 0.669) = 0.669; the result
  // always stays within 0.25 to 1.
  return std::clamp(std::min(width, height), 0.25, 1.0);
}

LayoutRect Scaled(const LayoutRect& r, double scale) {
  if (scale == 1.0) return r;
  // Edges are rounded, not widths, so neighbours still meet: at scale 0.5, x 12 with width 400
  // becomes left 6 and right 206.
  const int left = int(std::lround(r.x * scale)), top = int(std::lround(r.y * scale));
  const int right = int(std::lround((r.x + r.width) * scale)), bottom = int(std::lround((r.y + r.height) * scale));
  return {left, top, right - left, bottom - top};
}

int FontPixels(double scale) {
  // The tiny epsilon keeps a product that should be whole, but lands just under it in floating
  // point, from flooring one pixel low.
  return int(std::floor(kFontPixels * scale + 1e-9));
}

int NextChoice(const std::array<int, 3>& topDown, int current, int step) {
  const auto at = std::find(topDown.begin(), topDown.end(), current);
  if (at == topDown.end()) return step > 0 ? topDown.front() : topDown.back();
  const int index = int(at - topDown.begin());
  // Adding 3 keeps the modulo non-negative: index 0 with step -1 gives (0 - 1 + 3) % 3 = 2, the
  // bottom choice.
  return topDown[size_t((index + step + 3) % 3)];
}

int KeyboardStopOf(const std::array<int, 3>& topDown, int chosen) {
  return chosen >= 0 && chosen < 3 ? chosen : topDown.front();
}
}  // namespace settings_dialog
