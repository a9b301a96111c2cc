// Termination requests from outside (SIGTERM, SIGINT, SIGHUP: a logout, an idle daemon,
// Ctrl+C), delivered on the event loop so the program can end the way it always does.
#pragma once
#include <functional>

namespace platform {
// Installs handlers; the callback runs on the event loop's thread.
void OnTerminationRequest(std::function<void(int signal)> callback);
}  // namespace platform
