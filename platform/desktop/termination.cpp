/*
 * Turns signals into calls on the event loop. The handler Forward writes the signal number as one
 * byte to a socket pair, and a QSocketNotifier on the other end reads it and runs the callback.
 * While an EndEvenWhileBusy lives, Forward also writes to its request pipe. Its watcher thread
 * then waits grace for the object's destruction; failing that, it runs beforeExit and ends the
 * process.
 */
#include "platform/desktop/termination.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <csignal>

#include "platform/system/debug_log.h"

namespace platform {
namespace {
int pipeEnds[2] = {-1, -1};
std::atomic<int> busyRequests{-1};  // the write end of a busy step's pipe, while there is one

// Only write calls are made, as a signal handler needs. errno is restored so the interrupted code
// sees its own.
void Forward(int signal) {
  const int saved = errno;
  unsigned char s = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t n = write(pipeEnds[0], &s, 1);
  if (const int busy = busyRequests.load(); busy >= 0) n = write(busy, &s, 1);
  errno = saved;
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

EndEvenWhileBusy::EndEvenWhileBusy(std::function<void()> beforeExit, std::chrono::milliseconds grace) {
  // Requests are non-blocking so the handler never waits on them. When a pipe cannot be made, no
  // watcher starts and busyRequests is never set.
  if (pipe2(requests_, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(done_, O_CLOEXEC) != 0) return;
  watcher_ = std::thread([this, beforeExit = std::move(beforeExit), grace] {
    pollfd wait[2] = {{requests_[0], POLLIN, 0}, {done_[0], POLLIN, 0}};
    while (poll(wait, 2, -1) < 0 && errno == EINTR) {
    }
    if (wait[1].revents != 0) return;  // the step ended first
    pollfd ended{done_[0], POLLIN, 0};
    int r;
    while ((r = poll(&ended, 1, int(grace.count()))) < 0 && errno == EINTR) {
    }
    if (r > 0) return;  // it ended in time: the event loop takes the request
    DebugSkip("termination", "asked to end during a step that goes on; ending from outside it");
    beforeExit();
    _exit(0);
  });
  busyRequests.store(requests_[1]);
}

EndEvenWhileBusy::~EndEvenWhileBusy() {
  // Cleared first, so the handler stops writing to a pipe about to close. The byte on done_ then
  // wakes the watcher in either of its polls.
  busyRequests.store(-1);
  if (done_[1] >= 0) {
    const char c = 0;
    [[maybe_unused]] ssize_t n = write(done_[1], &c, 1);
  }
  if (watcher_.joinable()) watcher_.join();
  for (int fd : {requests_[0], requests_[1], done_[0], done_[1]})
    if (fd >= 0) close(fd);
}
}  // namespace platform
