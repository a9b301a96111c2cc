// The preview: a still picture inside a window of the screen-saver host.
#pragma once
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "core/captions.h"
#include "platform/x11/host_window_watch.h"

namespace preview {

class PreviewWindow : public QWidget {
 public:
  static constexpr const char* kCaption = core::kPreviewCaption;
  explicit PreviewWindow(uint32_t host);

  // Fits the preview to the host's area and shows it; false when the host is no window.
  bool Show();
  QLabel* Picture() const { return imgPrev_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void WatchHost();
  uint32_t host_;
  QLabel* imgPrev_;
  QTimer hostWatch_;
  std::unique_ptr<platform::HostWindowWatch> hostEnd_;
};

// Builds the preview inside the host window and returns at once. When the host is not a
// window (or is 0), or later goes away, the process ends: nothing else would close it.
std::unique_ptr<PreviewWindow> StartPreview(uint32_t host);
}  // namespace preview
