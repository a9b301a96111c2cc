// A child of the lock (the drawing process, an authentication process): started with one
// end of a socket pair as the descriptor it talks on, in a process group of its own (a
// terminal's Ctrl+C reaches neither), ended with the lock.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace lock {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with its end of a new socket pair as descriptor channelAt (0 or 3),
  // standard input from /dev/null when that is 3, its output on our standard error, no other
  // descriptor of ours. The signal it gets should the lock die first. False when it could
  // not be started.
  bool Start(const std::vector<std::string>& argv, int channelAt, int parentDeathSignal);
  // Started and not yet killed or stopped (it may have ended by itself meanwhile).
  bool Started() const { return pid_ > 0 || channel_ >= 0; }
  // Running now; an ended process is reaped here, its channel kept for what it said last.
  bool Alive();
  int Channel() const { return channel_; }  // our end: -1 when not started
  // Asks it to end (SIGTERM), waits up to the grace period, then kills it.
  void Stop(std::chrono::milliseconds grace);
  // Kills it, reaps it and closes the channel.
  void Kill();

 private:
  pid_t pid_ = -1;
  int channel_ = -1;
};

// A child started again after it ends, at most `limit` times within any `window`: a process
// that keeps failing is left ended instead of being started in a loop.
class RestartBudget {
 public:
  using Clock = std::chrono::steady_clock;
  RestartBudget(size_t limit, Clock::duration window) : limit_(limit), window_(window) {}
  bool Allow(Clock::time_point now) {
    while (!starts_.empty() && now - starts_.front() >= window_) starts_.pop_front();
    if (starts_.size() >= limit_) return false;
    starts_.push_back(now);
    return true;
  }

 private:
  size_t limit_;
  Clock::duration window_;
  std::deque<Clock::time_point> starts_;
};
}  // namespace lock
