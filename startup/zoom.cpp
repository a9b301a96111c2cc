/*
 * Stores the pointer position in the session, narrowed to 16 bits, and animates the caption
 * between that point and the window's rectangle: from the point when opening, back to it when
 * closing.
 */
#include "startup/zoom.h"

#include "platform/window/zoom_animation.h"

namespace startup {
namespace {
// Left equals right and top equals bottom, giving a zero-size rectangle at the origin.
platform::RECT PointRect(const SessionState& s) {
  return platform::RECT{s.ZoomOriginX, s.ZoomOriginY, s.ZoomOriginX, s.ZoomOriginY};
}
}  // namespace

void RecordZoomOrigin(SessionState& session) {
  int x = 0, y = 0;
  // A failed read stores (0, 0).
  if (!platform::GetCursorPos(&x, &y)) x = y = 0;
  session.ZoomOriginX = int16_t(x);
  session.ZoomOriginY = int16_t(y);
}

void ZoomOpen(const SessionState& session, uint32_t window) {
  platform::RECT point = PointRect(session), windowRect;
  platform::GetWindowRect(window, &windowRect);
  platform::DrawAnimatedRects(window, platform::IDANI_CAPTION, point, windowRect);
}

void ZoomClose(const SessionState& session, uint32_t window) {
  platform::RECT windowRect;
  platform::GetWindowRect(window, &windowRect);
  platform::DrawAnimatedRects(window, platform::IDANI_CAPTION, windowRect, PointRect(session));
}
}  // namespace startup
