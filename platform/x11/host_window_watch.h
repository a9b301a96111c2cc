// The end of a host's window (a screen-saver host's preview pane, xsecurelock's saver window),
// told by the X server as it happens.
//
// Provided: DestroyNotify of the host's window, asked for on Qt's own connection, and of our
// window inside it (which the server destroys with it). Why not only by looking whether the
// window's id still names a window: the server hands a dead client's ids to the next client
// that connects, whose first window then has the very id of the host's window that went.
// Not provided: a host that only unmaps its window (that is a hidden pane, not an end).
#pragma once
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

namespace platform {

class HostWindowWatch : public QAbstractNativeEventFilter {
 public:
  // Calls `gone` once, from Qt's event handling, when `host` or `ours` is destroyed.
  HostWindowWatch(uint32_t host, uint32_t ours, std::function<void()> gone);
  ~HostWindowWatch() override;

 protected:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  uint32_t host_ = 0, ours_ = 0;
  std::function<void()> gone_;
};
}  // namespace platform
