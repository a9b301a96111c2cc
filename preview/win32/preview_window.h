// The preview (Windows): a still picture inside a window of the screen-saver host, as a
// child of that window, ending with it.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/desktop/picture_storage.h"
#include "platform/win32/ui.h"

namespace preview {
class PreviewWindow {
 public:
  explicit PreviewWindow(platform::win32::WindowHandle host);
  // Makes the preview a child of the host's window, fills it and shows it; false when the host
  // is no window.
  bool Show();

 private:
  platform::win32::WindowHandle host_;
  platform::win32::Window window_;
  platform::Pixels picture_;
};

// Builds the preview inside the host's window and returns at once; nothing when the host is
// no window. The message loop ends when the preview has gone with its host.
std::unique_ptr<PreviewWindow> StartPreview(uint32_t host);
}  // namespace preview
