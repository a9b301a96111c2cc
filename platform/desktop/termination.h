// Termination requests from outside (SIGTERM, SIGINT, SIGHUP: a logout, an idle daemon,
// Ctrl+C), delivered on the event loop so the program can end the way it always does.
#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace platform {
// Installs handlers; the callback runs on the event loop's thread.
void OnTerminationRequest(std::function<void(int signal)> callback);

// While the event loop's thread is held by one long step (the display's load, which may wait
// on a slow disk or driver), a request to end cannot wait for it. From construction to
// destruction: when a request comes and the step has not ended `grace` later, the run ends
// from another thread: beforeExit runs there (it may only touch files: the step is still
// running) and the process ends with status 0. A step that ends in time leaves the request to
// the event loop, as always.
class EndEvenWhileBusy {
 public:
  EndEvenWhileBusy(std::function<void()> beforeExit, std::chrono::milliseconds grace);
  ~EndEvenWhileBusy();
  EndEvenWhileBusy(const EndEvenWhileBusy&) = delete;
  EndEvenWhileBusy& operator=(const EndEvenWhileBusy&) = delete;

 private:
  int requests_[2] = {-1, -1};  // written by the signal handler
  int done_[2] = {-1, -1};      // written when the step has ended
  std::thread watcher_;
};
}  // namespace platform
