/*
 * Draws each in-view body's name in green, in a 200×16 rectangle whose top-left corner is the
 * body's projected screen position. Nothing is drawn unless the settings show names and a label
 * font exists.
 */
#include <cmath>

#include "platform/system/debug_log.h"
#include "scene/scene_frame.h"

namespace scene {
using namespace d3d;

namespace {
constexpr D3DCOLOR kOpaqueGreen = 0xFF00FF00u;
constexpr float kLabelWidth = 200;
constexpr float kLabelHeight = 16;

int32_t RoundHalfEven(float v) {
  // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  return int32_t(std::nearbyint(double(v)));
}
}  // namespace

RECT SceneFrame::LabelRect(float x, float y) {
  return RECT{RoundHalfEven(x), RoundHalfEven(y), RoundHalfEven(x + kLabelWidth),
              RoundHalfEven(y + kLabelHeight)};
}

void SceneFrame::DrawNameLabels(const std::array<D3DVECTOR, scene::kBodyCount>& positions) {
  if (settings_.ShowNames != core::show_names::Shown) return;
  if (!d_.LabelFont || d_.D3DX == nullptr) {
    platform::DebugSkip("labels", "no label font; names are not drawn");
    return;
  }
  // Stops at body 9 or at the end of the list, so the stars never get a label.
  for (int i = 0; i <= 9 && size_t(i) < d_.Bodies.size(); ++i) {
    if (positions[i].z == kNotInView) continue;
    Must(d_.D3DX->DrawText(d_.LabelFont.get(), kOpaqueGreen, d_.Bodies[i].Name,
                           LabelRect(positions[i].x, positions[i].y), 0));
  }
}
}  // namespace scene
