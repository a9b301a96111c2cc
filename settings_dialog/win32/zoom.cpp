/*
 * Records where the pointer is while the dialog loads, then animates the window's caption between
 * that single point and the window's rectangle: outward when opening, back in when closing. The
 * origin kept in the session is the only state the three calls share, so RecordZoomOrigin has to
 * run before ZoomOpen or ZoomClose.
 */
#include "settings_dialog/zoom.h"

#include "platform/win32/desktop.h"

namespace settings_dialog {
namespace {
// A rectangle of zero width and height at the stored origin, so the animation starts or ends at
// one point.
platform::win32::Bounds PointRect(const core::SessionState& s) {
  return {s.ZoomOriginX, s.ZoomOriginY, 0, 0};
}

platform::win32::WindowHandle HandleOf(uint32_t window) {
  return platform::win32::WindowHandle(intptr_t(int32_t(window)));  // widened as the system widens handles
}
}  // namespace

void RecordZoomOrigin(core::SessionState& session) {
  const std::pair<int, int> at = platform::win32::CursorPosition().value_or(std::make_pair(0, 0));
  session.ZoomOriginX = int16_t(at.first);
  session.ZoomOriginY = int16_t(at.second);
}

void ZoomOpen(const core::SessionState& session, uint32_t window) {
  // If the window's rectangle cannot be read, a default Bounds takes its place and the animation
  // still runs.
  const auto rect = platform::win32::WindowRectangle(HandleOf(window)).value_or(platform::win32::Bounds{});
  platform::win32::AnimateCaption(HandleOf(window), PointRect(session), rect);
}

void ZoomClose(const core::SessionState& session, uint32_t window) {
  const auto rect = platform::win32::WindowRectangle(HandleOf(window)).value_or(platform::win32::Bounds{});
  platform::win32::AnimateCaption(HandleOf(window), rect, PointRect(session));
}
}  // namespace settings_dialog
