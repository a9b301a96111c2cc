#include "preview/win32/preview_window.h"

#include "assets/embedded_pictures.h"
#include "core/captions.h"
#include "platform/system/debug_log.h"
#include "platform/win32/desktop.h"

namespace preview {
namespace {
using platform::win32::Window;

constexpr int kHostWatchTimer = 1;
constexpr int kHostWatchMs = 250;

Window::Options PreviewOptions() {
  Window::Options o;
  o.kind = Window::Kind::Popup;  // made a child of the host once it exists
  o.caption = core::kPreviewCaption;
  o.background = {0, 0, 0};
  return o;
}
}  // namespace

PreviewWindow::PreviewWindow(platform::win32::WindowHandle host) : host_(host), window_(PreviewOptions()) {
  if (std::optional<platform::Pixels> p = platform::DecodePicture(assets::Picture("preview.jpg"))) picture_ = *std::move(p);
  // The picture fills the area, whatever its size.
  window_.onPaint = [this](platform::win32::Canvas& c) { c.Picture({0, 0, c.Width(), c.Height()}, picture_); };
  // The host took its window away (and ours with it): so ends the preview.
  window_.onDestroyed = [] { platform::win32::Quit(0); };
  window_.onTimer = [this](int) {
    if (!platform::win32::IsWindowHandle(host_)) {
      platform::DebugSkip("preview", "the host window is gone; ending");
      platform::win32::Quit(0);
    }
  };
}

bool PreviewWindow::Show() {
  const std::optional<platform::win32::Bounds> host = platform::win32::WindowRectangle(host_);
  if (!host) {
    platform::DebugSkip("preview", "the host is not a window");
    return false;
  }
  window_.BecomeChildOf(host_);
  window_.SetBounds({0, 0, host->width, host->height});
  window_.Show();
  window_.StartTimer(kHostWatchTimer, kHostWatchMs);
  return true;
}

std::unique_ptr<PreviewWindow> StartPreview(uint32_t host) {
  // A 32-bit window handle widens as the system widens it (sign-extended).
  auto preview = std::make_unique<PreviewWindow>(platform::win32::WindowHandle(intptr_t(int32_t(host))));
  if (!preview->Show()) return nullptr;
  return preview;
}
}  // namespace preview
