/*
 * Decides whether a window can be seen from three facts: a fully-obscured flag kept up to date by
 * VisibilityNotify events seen through Qt's native event filter, and the map state and DPMS power
 * level, both queried on each call to Seen. SomebodyCanSee needs the window viewable, not wholly
 * covered, and either DPMS off or the monitor on.
 */
#include "platform/x11/sight.h"

// Qt first: Xlib's macros (Bool, Status) would break its headers.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>

#include "platform/x11/qt_connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <xcb/xcb.h>

namespace platform {
namespace {
constexpr uint16_t kDpmsModeOn = 0;

bool Viewable(xcb_connection_t* c, xcb_window_t w) {
  auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
  // A failed reply, such as for a destroyed window, counts as not viewable; the server reports
  // Viewable only when the window and every ancestor are mapped.
  bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(a);
  return viewable;
}
}  // namespace

bool SomebodyCanSee(const SightFacts& f) {
  if (!f.viewable || f.fullyObscured) return false;
  // With DPMS disabled the power level is ignored.
  return !f.dpmsEnabled || f.dpmsPowerLevel == kDpmsModeOn;
}

SightWatch::SightWatch(QWindow* window) {
  xcb_connection_t* c = QtXcbConnection();
  // Without a connection or window, window_ stays 0 and no filter is installed, so Seen then rests
  // on the default facts and DPMS alone.
  if (!c || !window) return;
  window_ = uint32_t(window->winId());
  // Qt does not ask for visibility changes: add them to the events it asks for.
  AskForEvents(c, window_, XCB_EVENT_MASK_VISIBILITY_CHANGE);
  QCoreApplication::instance()->installNativeEventFilter(this);
}

SightWatch::~SightWatch() {
  // The application object may already be gone when the watch is destroyed.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool SightWatch::Seen() {
  SightFacts facts;
  facts.fullyObscured = fullyObscured_;
  if (xcb_connection_t* c = QtXcbConnection(); c && window_) facts.viewable = Viewable(c, window_);
  if (Display* d = QtXlibDisplay()) {
    int event = 0, error = 0;
    CARD16 level = 0;
    BOOL enabled = False;
    // When DPMS is missing, not capable, or the query fails, dpmsEnabled stays false and power
    // never hides the window.
    if (DPMSQueryExtension(d, &event, &error) && DPMSCapable(d) && DPMSInfo(d, &level, &enabled)) {
      facts.dpmsEnabled = enabled;
      facts.dpmsPowerLevel = level;
    }
  }
  return SomebodyCanSee(facts);
}

bool SightWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* e = static_cast<xcb_generic_event_t*>(message);
  // The high bit marks an event sent by another client; masking it lets such events count as well.
  if ((e->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY) return false;
  auto* v = reinterpret_cast<xcb_visibility_notify_event_t*>(e);
  if (v->window != window_) return false;
  // Any state other than fully obscured, including partly obscured, clears the flag.
  fullyObscured_ = v->state == XCB_VISIBILITY_FULLY_OBSCURED;
  if (onChange) onChange();
  return false;  // Qt sees it too
}
}  // namespace platform
