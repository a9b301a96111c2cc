/*
 * Watches for the X server destroying a host window, or our window inside it. It selects
 * StructureNotify on the host over Qt's xcb connection and filters Qt's native events for
 * DestroyNotify. The callback runs once and is then cleared.
 */
#include "platform/x11/host_window_watch.h"

#include <QCoreApplication>

#include "platform/x11/qt_connection.h"

namespace platform {

HostWindowWatch::HostWindowWatch(uint32_t host, uint32_t ours, std::function<void()> gone)
    : host_(host), ours_(ours), gone_(std::move(gone)) {
  xcb_connection_t* c = QtXcbConnection();
  // Without a connection or a host id, nothing is watched and the callback never fires.
  if (!c || !host_) return;
  AskForEvents(c, host_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

HostWindowWatch::~HostWindowWatch() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool HostWindowWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !gone_) return false;
  auto* e = static_cast<xcb_generic_event_t*>(message);
  // Masking 0x7F removes the sent-event bit, so a DestroyNotify sent by another client matches
  // too.
  if ((e->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
  const xcb_window_t window = reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
  if (window != host_ && window != ours_) return false;
  // The callback is cleared before it is called, so any later DestroyNotify is ignored.
  std::function<void()> gone = std::move(gone_);
  gone_ = nullptr;
  gone();
  return false;  // Qt sees it too
}
}  // namespace platform
