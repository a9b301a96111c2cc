// The command line beyond the screen-saver host's mode letters: the options of X screen-saver
// hosts (XScreenSaver's daemon and settings program, xsecurelock), our own options that
// change a setting for one run, help and version.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"

namespace core {

// Settings given on the command line: they count for this run only and are never written.
struct SettingOverrides {
  std::optional<int16_t> viewDistance, viewRotation, viewSpeed, showNames;
  void ApplyTo(Settings& settings) const;
};

struct CommandLine {
  enum class Action { HostMode, Help, Version, ModeLetters, BadOption, SetPasswordLock };
  Action action = Action::ModeLetters;
  // Host mode: the window to draw in; with rootWindow, the root window of the display.
  uint32_t hostWindow = 0;
  bool rootWindow = false;
  SettingOverrides overrides;
  // What is left for the mode letters ("/s", "/p 1234" ...), joined by one blank.
  std::string argumentText;
  std::string problem;  // for BadOption
  bool passwordLock = false;  // for SetPasswordLock: on or off
};

// xscreensaverWindow is the value of XSCREENSAVER_WINDOW, or null when it is unset.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const char* xscreensaverWindow);

// A window id as hosts write it: decimal or 0x hexadecimal; nothing when it is neither.
std::optional<uint32_t> ParseWindowId(const std::string& text);

// The text --help prints.
std::string UsageText();
}  // namespace core
