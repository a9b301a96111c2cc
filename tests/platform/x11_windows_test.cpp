// Queries of the X display: one shared connection while the program holds one.
#include <gtest/gtest.h>

#include "platform/x11/sight.h"  // Qt before Xlib

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <chrono>
#include <thread>

#include "platform/x11/x11_windows.h"

namespace {
// Connections the server has open, not counting the one that asks.
int OtherClients() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return -1;
  int count = 0;
  XResClient* clients = nullptr;
  XResQueryClients(d, &count, &clients);
  if (clients != nullptr) XFree(clients);
  XCloseDisplay(d);
  return count - 1;
}

// The server notices a closed connection on its own time.
bool ClientsSettleAt(int expected) {
  for (int i = 0; i < 200; ++i) {
    if (OtherClients() == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
}  // namespace

TEST(SharedDisplayConnection, QueriesShareOneConnectionUntilItIsGone) {
  const int before = OtherClients();
  ASSERT_GE(before, 1);  // the test's own application
  {
    platform::SharedDisplayConnection shared;
    EXPECT_EQ(OtherClients(), before);  // opened at the first query, not before
    EXPECT_TRUE(platform::DisplayAvailable());
    EXPECT_EQ(platform::FindWindowA("no window has this caption"), 0u);
    platform::GetForegroundWindow();
    EXPECT_FALSE(platform::IsWindow(0x7fffff));
    EXPECT_EQ(OtherClients(), before + 1);
  }
  EXPECT_TRUE(ClientsSettleAt(before));
}

TEST(SharedDisplayConnection, WithoutOneEveryQueryClosesWhatItOpened) {
  const int before = OtherClients();
  EXPECT_TRUE(platform::DisplayAvailable());
  EXPECT_EQ(platform::FindWindowA("no window has this caption"), 0u);
  EXPECT_TRUE(ClientsSettleAt(before));
}


TEST(Sight, NothingIsSeenWhileTheMonitorIsDownOrTheWindowHidden) {
  using platform::SightFacts;
  struct Case {
    SightFacts facts;
    bool seen;
  } cases[] = {
      {{true, false, false, 3}, true},   // no power management: whatever the level says
      {{true, false, true, 0}, true},    // powered on
      {{true, false, true, 1}, false},   // standby
      {{true, false, true, 2}, false},   // suspend
      {{true, false, true, 3}, false},   // off
      {{false, false, true, 0}, false},  // unmapped, or inside a hidden window
      {{true, true, false, 0}, false},   // wholly covered
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::SomebodyCanSee(c.facts), c.seen)
        << c.facts.viewable << c.facts.fullyObscured << c.facts.dpmsEnabled << c.facts.dpmsPowerLevel;
}
