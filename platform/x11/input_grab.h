// The keyboard and pointer grabs the full-screen display holds while a saver runs, so
// desktop shortcuts cannot switch away. Taken on the window's own connection, so its
// events keep arriving.
#pragma once
class QWindow;

namespace platform {
// False when another client holds a grab; the caller tries again later.
bool GrabInput(QWindow* window);
void ReleaseInput(QWindow* window);
}  // namespace platform
