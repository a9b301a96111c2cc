#include "platform/desktop/termination.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace platform {
namespace {
int pipeEnds[2] = {-1, -1};

void Forward(int signal) {
  unsigned char s = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t n = write(pipeEnds[0], &s, 1);
}
}  // namespace

void OnTerminationRequest(std::function<void(int signal)> callback) {
  if (pipeEnds[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) return;
  auto* notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read);
  QObject::connect(notifier, &QSocketNotifier::activated, [callback](QSocketDescriptor socket) {
    unsigned char s = 0;
    if (read(int(socket), &s, 1) == 1) callback(s);
  });
  struct sigaction action {};
  action.sa_handler = Forward;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}
}  // namespace platform
