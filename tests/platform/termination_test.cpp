// Requests to end (SIGTERM, SIGINT, SIGHUP) while the event loop's thread is held by a long
// step: after the grace the run ends from outside the step, with what must go before it done;
// a step that ends in time leaves the request to the event loop.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/desktop/termination.h"
#include "tests/support/temp_dir.h"

namespace {
using namespace std::chrono;

struct Ending {
  int status = -1;
  milliseconds afterSignal{0};
  bool cleanedUp = false;   // beforeExit ran
  bool eventLoop = false;   // the event loop's callback ran
};

// A child that holds its thread for `step`, with a request sent `after` into it.
Ending EndDuring(int signal, milliseconds step, milliseconds after) {
  testsupport::TempDir dir;
  const std::string cleaned = dir / "cleaned", looped = dir / "looped";
  const pid_t pid = fork();
  if (pid == 0) {
    int argc = 1;
    char name[] = "termination_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    platform::OnTerminationRequest([&](int) {
      testsupport::WriteFile(looped, "yes");
      _exit(0);
    });
    {
      platform::EndEvenWhileBusy guard([&] { testsupport::WriteFile(cleaned, "yes"); }, milliseconds(500));
      std::this_thread::sleep_for(step);  // the long step
    }
    app.exec();
    _exit(3);
  }
  std::this_thread::sleep_for(after);
  const auto sent = steady_clock::now();
  kill(pid, signal);
  Ending e;
  waitpid(pid, &e.status, 0);
  e.afterSignal = duration_cast<milliseconds>(steady_clock::now() - sent);
  e.cleanedUp = std::filesystem::exists(cleaned);
  e.eventLoop = std::filesystem::exists(looped);
  return e;
}
}  // namespace

TEST(Termination, ARequestDuringALongStepEndsTheRunFromOutsideIt) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const Ending e = EndDuring(signal, seconds(30), milliseconds(200));
    EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0) << signal;
    EXPECT_TRUE(e.cleanedUp) << signal;
    EXPECT_FALSE(e.eventLoop) << signal;
    EXPECT_LT(e.afterSignal, seconds(10)) << signal;  // not the 30 s of the step
  }
}

TEST(Termination, AStepThatEndsInTimeLeavesTheRequestToTheEventLoop) {
  const Ending e = EndDuring(SIGTERM, milliseconds(300), milliseconds(100));
  EXPECT_TRUE(WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0);
  EXPECT_FALSE(e.cleanedUp);
  EXPECT_TRUE(e.eventLoop);
}
