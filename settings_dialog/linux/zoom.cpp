/*
 * Animates the dialog's window growing out of, and shrinking back into, the point where the mouse
 * cursor stood. RecordZoomOrigin stores that point in the session, and ZoomOpen and ZoomClose read
 * it, so it must be called before either.
 */
#include "settings_dialog/zoom.h"

#include "platform/x11/zoom_animation.h"

namespace settings_dialog {
namespace {
platform::RECT PointRect(const core::SessionState& s) {
  return platform::RECT{s.ZoomOriginX, s.ZoomOriginY, s.ZoomOriginX, s.ZoomOriginY};
}
}  // namespace

void RecordZoomOrigin(core::SessionState& session) {
  int x = 0, y = 0;
  // A failed cursor query makes the zoom start from the screen point (0, 0).
  if (!platform::GetCursorPos(&x, &y)) x = y = 0;
  session.ZoomOriginX = int16_t(x);
  session.ZoomOriginY = int16_t(y);
}

void ZoomOpen(const core::SessionState& session, uint32_t window) {
  platform::RECT point = PointRect(session), windowRect;
  platform::GetWindowRect(window, &windowRect);
  platform::DrawAnimatedRects(window, platform::IDANI_CAPTION, point, windowRect);
}

void ZoomClose(const core::SessionState& session, uint32_t window) {
  platform::RECT windowRect;
  platform::GetWindowRect(window, &windowRect);
  platform::DrawAnimatedRects(window, platform::IDANI_CAPTION, windowRect, PointRect(session));
}
}  // namespace settings_dialog
