/*
 * Tells whether a user's password is locked, empty or usable by asking the system's passwd -S.
 * LocalPasswordState checks the name against /etc/passwd, RunPasswdStatus runs passwd in a child
 * process with a fixed environment and a deadline, and PasswordStateFromReport reads the status
 * word of the first output line. Any failure on the way gives Unknown.
 */
#include "platform/desktop/password_state.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/system/debug_log.h"

namespace platform {
namespace {
constexpr const char* kPasswd = "/usr/bin/passwd";
constexpr auto kDeadline = std::chrono::seconds(5);
constexpr size_t kLongestReport = 4096;

// True only for a line that starts with the name followed by ':'. For ann, "ann:x:..." matches and
// "anna:x:..." does not. A file that cannot be read gives false.
bool InLocalPasswdFile(const std::string& user) {
  std::ifstream in("/etc/passwd");
  for (std::string line; std::getline(in, line);)
    if (line.size() > user.size() && line.compare(0, user.size(), user) == 0 && line[user.size()] == ':') return true;
  return false;
}

// What passwd -S prints on its standard output; nothing when it cannot be run or does not end
// in time. It runs with a fixed environment: nothing of the caller's changes its answer.
std::optional<std::string> RunPasswdStatus(const std::string& user) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]), close(out[1]);
    return std::nullopt;
  }
  // In the child, standard input and error go to /dev/null and standard output goes to the pipe.
  // If execve fails, status 127 makes the parent return nothing.
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) dup2(null, 0), dup2(null, 2);
    dup2(out[1], 1);
    const char* const argv[] = {kPasswd, "-S", user.c_str(), nullptr};
    const char* const env[] = {"LC_ALL=C", "PATH=/usr/sbin:/usr/bin:/sbin:/bin", nullptr};
    execve(kPasswd, const_cast<char* const*>(argv), const_cast<char* const*>(env));
    _exit(127);
  }
  close(out[1]);
  std::string report;
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  bool ended = false;
  while (!ended && report.size() < kLongestReport) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    // A poll that times out or is interrupted loops back, where the time left is measured again
    // and the loop ends once it reaches zero.
    if (poll(&p, 1, int(left)) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) report.append(buffer, size_t(n));
    else ended = n == 0 || errno != EINTR;
  }
  close(out[0]);
  // Output not read to its end, by deadline or by size, means the child may still run. It is
  // killed so that waitpid cannot block.
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return report;
}
}  // namespace

PasswordState PasswordStateFromReport(const std::string& user, const std::string& report) {
  // "name L 2025-05-20 0 99999 7 -1": the dates follow only when passwd read a shadow entry.
  std::istringstream line(report.substr(0, report.find('\n')));
  std::vector<std::string> fields;
  for (std::string f; line >> f;) fields.push_back(f);
  // The report must name this user and have at least three words: "ann NP" alone has two and gives
  // Unknown.
  if (fields.size() < 3 || fields[0] != user) return PasswordState::Unknown;
  if (fields[1] == "L") return PasswordState::Locked;
  if (fields[1] == "NP") return PasswordState::Empty;
  if (fields[1] == "P") return PasswordState::Usable;
  return PasswordState::Unknown;
}

PasswordState LocalPasswordState(const std::string& user) {
  // A name starting with '-' would reach passwd as an option.
  if (user.empty() || user[0] == '-' || !InLocalPasswdFile(user)) return PasswordState::Unknown;
  const std::optional<std::string> report = RunPasswdStatus(user);
  if (!report) {
    DebugSkip("password state", "passwd -S did not tell it");
    return PasswordState::Unknown;
  }
  return PasswordStateFromReport(user, *report);
}
}  // namespace platform
