// The lock's rules that need no display: when it refuses, how often the scene starts again.
#include <gtest/gtest.h>

#include <map>

#include "lock/child_process.h"
#include "lock/lock_refusal.h"

using namespace lock;

// Each case is an environment; a non-empty WAYLAND_DISPLAY or XDG_SESSION_TYPE set to wayland must
// be refused even when DISPLAY is also set, while an empty WAYLAND_DISPLAY is not.
TEST(LockRefusal, AWaylandSessionIsNotLocked) {
  struct Case {
    std::map<std::string, std::string> env;
    bool refused;
  } cases[] = {
      {{}, false},
      {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, false},
      {{{"WAYLAND_DISPLAY", ""}}, false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, true},
      {{{"XDG_SESSION_TYPE", "wayland"}}, true},
  };
  for (const Case& c : cases) {
    // Like getenv, the lookup returns nullptr for a name the case leaves unset.
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    std::optional<std::string> why = ReasonNotToLock(env);
    EXPECT_EQ(why.has_value(), c.refused);
    if (why) {
      // Any refusal must name Wayland in its reason.
      EXPECT_NE(why->find("Wayland"), std::string::npos);
    }
  }
}

TEST(RestartBudget, AFewTimesAMinuteThenNoMore) {
  // Three starts per one-minute window: starts at 0, 1 and 2 s fill it, 3 s and 59 s are refused,
  // and at 60 s one slot is free again, so refused attempts do not use up the budget.
  RestartBudget budget(3, std::chrono::minutes(1));
  const auto t0 = RestartBudget::Clock::now();
  EXPECT_TRUE(budget.Allow(t0));
  EXPECT_TRUE(budget.Allow(t0 + std::chrono::seconds(1)));
  EXPECT_TRUE(budget.Allow(t0 + std::chrono::seconds(2)));
  EXPECT_FALSE(budget.Allow(t0 + std::chrono::seconds(3)));
  EXPECT_FALSE(budget.Allow(t0 + std::chrono::seconds(59)));
  EXPECT_TRUE(budget.Allow(t0 + std::chrono::seconds(60)));  // the first start has left the window
}

TEST(ChildProcess, TalksOnItsChannelAndIsReapedWhenItEnds) {
  ChildProcess child;
  // The shell reads a line on descriptor 3 and answers on that same descriptor, so Channel() both
  // sends and receives.
  ASSERT_TRUE(child.Start({"/bin/sh", "-c", "read line <&3; echo \"got $line\" >&3"}, 3, SIGKILL));
  ASSERT_EQ(write(child.Channel(), "hello\n", 6), 6);
  std::string out;
  // Polls up to 200 times with 10 ms sleeps, about two seconds, until a full line has arrived.
  for (int i = 0; i < 200 && out.find('\n') == std::string::npos; ++i) {
    char buffer[64];
    const ssize_t n = read(child.Channel(), buffer, sizeof buffer);
    if (n > 0) out.append(buffer, size_t(n));
    else usleep(10000);
  }
  EXPECT_EQ(out, "got hello\n");
  // Gives the child about two seconds to exit after it has replied.
  for (int i = 0; i < 200 && child.Alive(); ++i) usleep(10000);
  EXPECT_FALSE(child.Alive());
  EXPECT_TRUE(child.Started());  // its channel is kept until it is killed
  child.Kill();
  EXPECT_FALSE(child.Started());
  ChildProcess stubborn;
  // The shell ignores SIGTERM, so Stop returning well within the 30 s sleep shows it goes on to
  // SIGKILL after its 300 ms wait.
  ASSERT_TRUE(stubborn.Start({"/bin/sh", "-c", "trap '' TERM; sleep 30"}, 0, SIGKILL));
  const auto before = std::chrono::steady_clock::now();
  stubborn.Stop(std::chrono::milliseconds(300));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_FALSE(stubborn.Started());
}
