/*
 * Starts a child on one end of a Unix socket pair and ends it again. Start forks, gives the child
 * default signals, its own process group and only the channel's descriptors, then execs; it keeps
 * the other end, made non-blocking, as the channel. Alive reaps a child that ended by itself but
 * leaves the channel open, so its last bytes stay readable. Kill is the one place that closes the
 * channel and resets both fields.
 */
#include "lock/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <thread>

namespace lock {

bool ChildProcess::Start(const std::vector<std::string>& argv, int channelAt, int parentDeathSignal) {
  // Any child still held is killed and its channel closed first, so a second Start never leaks the
  // earlier process or descriptor.
  Kill();
  int pair[2];
  if (argv.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(pair[0]);
    close(pair[1]);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, parentDeathSignal);  // never outlives the lock
    // If the lock died between fork and prctl, the death signal would never come; a parent other
    // than the one noted before fork means exactly that.
    if (getppid() != parent) _exit(127);
    setpgid(0, 0);
    // The lock ignores most signals; its children start with the defaults.
    for (int s = 1; s < NSIG; ++s)
      if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // dup2 gives the new descriptor without close-on-exec; close_range below then closes every
    // descriptor above the channel (or above 2).
    if (dup2(pair[1], channelAt) < 0) _exit(127);
    if (channelAt != 0) {
      const int devnull = open("/dev/null", O_RDONLY);
      if (devnull >= 0) dup2(devnull, 0);
    }
    dup2(2, 1);  // nothing it prints can pass for a packet
    close_range(channelAt < 3 ? 3u : unsigned(channelAt) + 1, UINT_MAX, 0);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pair[1]);
  pid_ = pid;
  channel_ = pair[0];
  fcntl(channel_, F_SETFL, O_NONBLOCK);
  return true;
}

bool ChildProcess::Alive() {
  if (pid_ <= 0) return false;
  // WNOHANG gives 0 while it runs; only its own pid back means it ended and was reaped here.
  if (waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
  pid_ = -1;
  return false;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ > 0) kill(pid_, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + grace;
  while (Alive() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Kill();
}

void ChildProcess::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  if (channel_ >= 0) close(channel_);
  channel_ = -1;
}
}  // namespace lock
