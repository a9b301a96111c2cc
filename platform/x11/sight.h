// Whether anybody can see a window of ours, so that nothing is drawn while nobody can.
//
// Provided: the monitor's power state (DPMS: standby, suspend and off show nothing), the
// window's map state and that of every window it lies in (a host that hides its preview
// pane), and whether other windows cover it wholly (VisibilityNotify). Not provided: windows
// on another screen, or a compositor's own idea of what is shown.
#pragma once
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>

class QWindow;

namespace platform {

struct SightFacts {
  bool viewable = true;        // the window and all its ancestors are mapped
  bool fullyObscured = false;  // other windows cover it wholly
  bool dpmsEnabled = false;    // the server powers monitors down
  uint16_t dpmsPowerLevel = 0; // 0 on, 1 standby, 2 suspend, 3 off
};

// The decision alone: somebody can see the window.
bool SomebodyCanSee(const SightFacts& facts);

class SightWatch : public QAbstractNativeEventFilter {
 public:
  // Watches the native window of `window` (made native if it is not yet).
  explicit SightWatch(QWindow* window);
  ~SightWatch() override;
  // Reads what no event tells (map state, monitor power) and says whether it can be seen.
  bool Seen();
  // Called at once when the window's coverage changes.
  std::function<void()> onChange;

 protected:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  uint32_t window_ = 0;
  bool fullyObscured_ = false;
};
}  // namespace platform
