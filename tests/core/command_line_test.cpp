// The command line of X screen-saver hosts and the options for one run.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "core/command_line.h"

using namespace core;
using Action = CommandLine::Action;

TEST(CommandLine, HostsAndTheirWindows) {
  struct Case {
    std::vector<std::string> args;
    const char* env;
    Action action;
    uint32_t window;
    bool root;
    std::string argumentText;
  } cases[] = {
      {{"-root"}, nullptr, Action::HostMode, 0, true, ""},
      {{"-root"}, "0x400007", Action::HostMode, 0x400007, false, ""},  // XScreenSaver's daemon
      {{}, "4194311", Action::HostMode, 4194311, false, ""},            // xsecurelock
      {{"-window-id", "0x400000"}, nullptr, Action::HostMode, 0x400000, false, ""},
      {{"-window-id", "4194304", "-fps", "-install", "-visual", "default"}, nullptr, Action::HostMode, 4194304, false, ""},
      {{"--window-id", "123"}, "0x999", Action::HostMode, 123, false, ""},  // named on the line: the line wins
      {{"/s"}, "0x400007", Action::ModeLetters, 0, false, "/s"},             // a mode letter keeps its meaning
      {{"/p", "1234"}, nullptr, Action::ModeLetters, 0, false, "/p 1234"},
      {{}, nullptr, Action::ModeLetters, 0, false, ""},
      {{}, "junk", Action::ModeLetters, 0, false, ""},
      {{"-window-id", "0xZZ"}, nullptr, Action::BadOption, 0, false, ""},
      {{"-window-id"}, nullptr, Action::BadOption, 0, false, ""},
      {{"--help"}, nullptr, Action::Help, 0, false, ""},
      {{"/s", "-h"}, nullptr, Action::Help, 0, false, ""},
      {{"--version"}, nullptr, Action::Version, 0, false, ""},
      // A host's option is passed over beside a host mode or a mode argument; alone, the
      // mode letter is read from it as from any argument text.
      {{"/s", "-fps"}, nullptr, Action::ModeLetters, 0, false, "/s"},
      {{"-fps"}, "0x400007", Action::HostMode, 0x400007, false, ""},
      {{"-sync"}, nullptr, Action::ModeLetters, 0, false, "-sync"},
      {{"-fps"}, nullptr, Action::ModeLetters, 0, false, "-fps"},
      {{"-window"}, nullptr, Action::ModeLetters, 0, false, "-window"},
      {{"-visual", "default"}, nullptr, Action::ModeLetters, 0, false, "-visual default"},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args, c.env);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(line.action, c.action) << shown;
    if (c.action != Action::HostMode && c.action != Action::ModeLetters) continue;
    EXPECT_EQ(line.hostWindow, c.window) << shown;
    EXPECT_EQ(line.rootWindow, c.root) << shown;
    EXPECT_EQ(line.argumentText, c.argumentText) << shown;
  }
}

TEST(CommandLine, SettingsForOneRun) {
  CommandLine line = ParseCommandLine({"-root", "--view-distance", "-160", "--turn", "none", "--speed", "20", "--no-names"}, nullptr);
  Settings s{1, 3, "/a.mp3", 50, 0, 10, 1};
  line.overrides.ApplyTo(s);
  EXPECT_EQ(s.ViewDistance, -160);
  EXPECT_EQ(s.ViewRotation, view_rotation::None);
  EXPECT_EQ(s.ViewSpeed, 20);
  EXPECT_EQ(s.ShowNames, show_names::Hidden);
  EXPECT_EQ(s.MusicKind, 1);  // what is not given stays as the file says
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--speed", "0"}, {"--speed", "21"}, {"--turn", "up"}, {"--view-distance", "far"}, {"--speed"}})
    EXPECT_EQ(ParseCommandLine(bad, nullptr).action, Action::BadOption) << bad[0];
  EXPECT_EQ(ParseWindowId("0x1f"), 31u);
  EXPECT_EQ(ParseWindowId("31"), 31u);
  EXPECT_EQ(ParseWindowId("0"), std::nullopt);
  EXPECT_EQ(ParseWindowId("12abc"), std::nullopt);
}

// Every argument the description file makes XScreenSaver's settings program pass is one we
// take, and each changes a setting of the run.
TEST(CommandLine, TheXScreenSaverDescriptionPassesOptionsWeTake) {
  std::ifstream in(TESSARIN_SOURCE_DIR "/packaging/xscreensaver/tessarin.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  ASSERT_NE(xml.find("<screensaver name=\"tessarin\" _label=\"Tessarin\">"), std::string::npos);
  ASSERT_NE(xml.find("<command arg=\"-root\"/>"), std::string::npos);
  ASSERT_NE(xml.find("<_description>"), std::string::npos);
  std::regex arg("arg(-set|-unset)?=\"([^\"]*)\"");
  int options = 0;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), arg); it != std::sregex_iterator(); ++it) {
    std::string value = (*it)[2];
    if (value == "-root") continue;
    if (size_t percent = value.find('%'); percent != std::string::npos) value.replace(percent, 1, "7");
    std::vector<std::string> args = {"-root"};
    std::istringstream words(value);
    for (std::string w; words >> w;) args.push_back(w);
    CommandLine line = ParseCommandLine(args, nullptr);
    EXPECT_EQ(line.action, Action::HostMode) << value;
    EXPECT_EQ(line.argumentText, "") << value;
    const SettingOverrides& o = line.overrides;
    EXPECT_TRUE(o.viewDistance || o.viewRotation || o.viewSpeed || o.showNames) << value;
    ++options;
  }
  EXPECT_EQ(options, 7 + 3 + 5 + 2);  // distances, ways to turn, speeds, names
  // Every option's first choice passes nothing (the user's own settings count) and is its
  // default: no slider or check box, which always pass a value of their own.
  EXPECT_EQ(xml.find("<number"), std::string::npos);
  EXPECT_EQ(xml.find("<boolean"), std::string::npos);
  std::regex select("<select id=\"[a-z]+\">\\s*<option ([^>]*)/>");
  int selects = 0;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), select); it != std::sregex_iterator(); ++it, ++selects)
    EXPECT_EQ(std::string((*it)[1]).find("arg-set"), std::string::npos) << (*it)[1];
  EXPECT_EQ(selects, 4);
}
