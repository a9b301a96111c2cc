/*
 * Runs the start-up against a recorder that stands in for every window-system service and
 * continuation, logging each call as a short string in order. Each case checks that sequence and
 * the AfterStartUp result for an argument text. RunStartUp gives every run a fresh ProcessState in
 * a temporary folder and drops window searches and one-copy claims, so the cases compare only the
 * work done. The tests cover each mode, the lock coming first when the password is on, the cursor
 * count, second copies, and a preview that reads no settings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/startup.h"
#include "core/captions.h"
#include "tests/support/temp_dir.h"

using namespace app;
using namespace core;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {
// Records every call the start-up makes, in order.
struct Recorder {
  // Strings such as "find X", "claim", "registry" or "cursor -1", in the order the calls came.
  std::vector<std::string> calls;
  // Captions the fake window search reports as present.
  std::vector<std::string> existingCaptions;
  int cursorCount = 0;
  int16_t passwordFlag = 0;
  // What claimOneCopy returns; false makes the start-up find the lock file held by another copy.
  bool lockFileFree = true;
  // Returned as the foreground window, so "/a" without a number expects "password 4242".
  uint32_t foreground = 4242;

  StartUpServices Services() {
    StartUpServices s;
    s.windowWithCaptionExists = [this](const std::string& c) {
      calls.push_back("find " + c);
      for (auto& e : existingCaptions)
        if (e == c) return true;
      return false;
    };
    s.claimOneCopy = [this](bool hold) {
      calls.push_back(hold ? "claim" : "test claim");
      return lockFileFree;
    };
    s.foregroundWindow = [this] {
      calls.push_back("foreground");
      return foreground;
    };
    s.changeSaverPassword = [this](uint32_t p) { calls.push_back("password " + std::to_string(p)); };
    s.setSaverRunning = [this](bool r) { calls.push_back(r ? "saver on" : "saver off"); };
    s.showCursor = [this](bool show) {
      // Behaves as a show counter: from 0, one hide gives -1 and is logged as "cursor -1".
      cursorCount += show ? 1 : -1;
      calls.push_back("cursor " + std::to_string(cursorCount));
      return cursorCount;
    };
    s.readPasswordFlag = [this] {
      calls.push_back("registry");
      return passwordFlag;
    };
    return s;
  }
  StartUpContinuations Next() {
    // Given in member order, each continuation logging its own word: preview with the host,
    // dialog, display, lock.
    return {[this](uint32_t h) { calls.push_back("preview " + std::to_string(h)); },
            [this] { calls.push_back("dialog"); }, [this] { calls.push_back("display"); },
            [this] { calls.push_back("lock"); }};
  }
};

std::vector<std::string> RunStartUp(const std::string& text, Recorder& r, ProcessState* out = nullptr,
                             AfterStartUp* after = nullptr) {
  TempDir dir;
  ProcessState module(dir.path(), text);
  AfterStartUp a = StartUp(module, r.Services(), r.Next());
  if (after) *after = a;
  // Copied out after StartUp, so the caller sees whatever settings it loaded.
  if (out) *out = module;
  std::vector<std::string> calls;  // all but the one-copy checks
  for (const std::string& call : r.calls)
    if (call.rfind("find ", 0) != 0 && call.find("claim") == std::string::npos) calls.push_back(call);
  return calls;
}
}  // namespace

// "/p 1234" and "/p:1234" both preview host 1234, but "/a:1234" ignores its number and asks for
// the foreground window; "s" without a slash, and unknown letters, do nothing and end.
TEST(StartUp, DispatchesEveryMode) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V calls;
    AfterStartUp after;
  } cases[] = {
      {"/s", {"registry", "saver on", "cursor -1", "display"}, AfterStartUp::RunWhileWindowsLoaded},
      {"-S junk", {"registry", "saver on", "cursor -1", "display"}, AfterStartUp::RunWhileWindowsLoaded},
      {"", {"registry", "display"}, AfterStartUp::RunWhileWindowsLoaded},
      {"/p 1234", {"preview 1234"}, AfterStartUp::RunWhileWindowsLoaded},
      {"/p:1234", {"preview 1234"}, AfterStartUp::RunWhileWindowsLoaded},
      {"/c", {"dialog"}, AfterStartUp::EndProcess},
      {"/c:1234", {"dialog"}, AfterStartUp::EndProcess},
      {"/a 1234", {"password 1234"}, AfterStartUp::EndProcess},
      {"/a", {"foreground", "password 4242"}, AfterStartUp::EndProcess},
      {"/a:1234", {"foreground", "password 4242"}, AfterStartUp::EndProcess},
      {"s", {}, AfterStartUp::EndProcess},
      {"/x", {}, AfterStartUp::EndProcess},
      {"/k 5", {}, AfterStartUp::EndProcess},
  };
  for (const Case& c : cases) {
    Recorder r;
    AfterStartUp after;
    EXPECT_EQ(RunStartUp(c.text, r, nullptr, &after), c.calls) << '"' << c.text << '"';
    EXPECT_EQ(after, c.after) << '"' << c.text << '"';
  }
}

TEST(StartUp, WithThePasswordOnTheLockComesFirst) {
  Recorder r;
  r.passwordFlag = 1;
  AfterStartUp after;
  // Nothing else is done before the lock: no window search, no settings, no saver flag, no cursor.
  RunStartUp("/s", r, nullptr, &after);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"registry", "lock"}));
  EXPECT_EQ(after, AfterStartUp::EndProcess);
  Recorder test;
  test.passwordFlag = 1;
  EXPECT_EQ(RunStartUp("", test), (std::vector<std::string>{"registry", "display"}));  // test mode never locks
}

// Counting down from 3 to -1 takes four hides.
TEST(StartUp, HidesTheCursorWhateverTheCountWas) {
  Recorder r;
  r.cursorCount = 3;
  RunStartUp("/s", r);
  EXPECT_EQ(r.cursorCount, -1);
}

TEST(StartUp, ASecondCopyStartsNothing) {
  // Found by its window, or by the lock file it holds.
  for (const char* caption : {core::kDisplayCaption, core::kDialogCaption, ""}) {
    for (const char* text : {"/s", "/p 1234", "/c", ""}) {
      for (int16_t flag : {0, 1}) {
        Recorder r;
        r.existingCaptions = {caption};
        // An empty caption means no window is found, so the lock file is made busy instead; every
        // run meets another copy one way or the other.
        r.lockFileFree = caption[0] != 0;
        r.passwordFlag = flag;
        TempDir dir;
        ProcessState module(dir.path(), text);
        AfterStartUp after = StartUp(module, r.Services(), r.Next());
        EXPECT_EQ(after, AfterStartUp::EndProcess) << text << " " << flag;
        // No window decides that a lock is not needed: with the password on, /s locks
        // whatever runs (the lock itself refuses only a second lock).
        if (std::string(text) == "/s" && flag != 0) {
          EXPECT_EQ(r.calls, (std::vector<std::string>{"registry", "lock"}));
          continue;
        }
        // Apart from the locking case, only searches, claims and the registry read may happen.
        for (const std::string& call : r.calls)
          EXPECT_TRUE(call.rfind("find ", 0) == 0 || call.find("claim") != std::string::npos || call == "registry")
              << call;
      }
    }
  }
}

TEST(StartUp, PreviewLoadsNoSettings) {
  TempDir dir;
  WriteFile(dir / "Tessarin.ini", "[Section]\r\n\x98\x66\x90\xAF\x96\xBC=0\r\n");
  Recorder r;
  ProcessState preview(dir.path(), "/p 5");
  StartUp(preview, r.Services(), r.Next());
  // The preview must leave the settings at their start values, while the display run on the same
  // folder loads them: ViewSpeed there becomes 10.
  EXPECT_EQ(preview.settings.ShowNames, 0);
  EXPECT_EQ(preview.settings.ViewSpeed, 0);  // untouched start value
  ProcessState display(dir.path(), "");
  StartUp(display, r.Services(), r.Next());
  EXPECT_EQ(display.settings.ShowNames, 0);
  EXPECT_EQ(display.settings.ViewSpeed, 10);
}
