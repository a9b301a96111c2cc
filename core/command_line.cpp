/*
 * Reads the command line in one pass. Help, version and the password-lock switch end the reading
 * at once. The setting options fill overrides, host-window options set host mode, other host
 * options are gathered aside, and everything else is kept for the mode letters. After the pass,
 * the environment's window can turn the run into host mode, and the leftover words are joined into
 * argumentText.
 */
#include "core/command_line.h"

#include <charconv>
#include <set>

namespace core {
namespace {
// Options of X screen-saver hosts that this program does not use; those in the second list
// carry a value. They are passed over, never an error.
const std::set<std::string> kHostFlags = {"-fps", "-install", "-no-fps", "-mono", "-window", "-nice", "-sync"};
const std::set<std::string> kHostOptionsWithValue = {"-visual", "-delay", "-display", "-geometry", "-name"};

std::optional<int16_t> WholeNumber(const std::string& text, int lowest, int highest) {
  int value = 0;
  // The whole text must be a plain decimal in range, so "5x" and "+5" are refused, as is "21" for
  // --speed.
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < lowest || value > highest)
    return std::nullopt;
  // Every range passed here lies within int16_t, so the narrowing keeps the value.
  return int16_t(value);
}
}  // namespace

void SettingOverrides::ApplyTo(Settings& s) const {
  // Only the options given replace a setting; the others keep what s already holds.
  if (viewDistance) s.ViewDistance = *viewDistance;
  if (viewRotation) s.ViewRotation = *viewRotation;
  if (viewSpeed) s.ViewSpeed = *viewSpeed;
  if (showNames) s.ShowNames = *showNames;
}

std::optional<uint32_t> ParseWindowId(const std::string& text) {
  // "0x" alone is read as decimal and refused at the x. "0X1A" gives 26, and "0" is refused as
  // zero.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  uint32_t id = 0;
  auto r = std::from_chars(first, text.data() + text.size(), id, hex ? 16 : 10);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || id == 0) return std::nullopt;
  return id;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, const char* xscreensaverWindow) {
  CommandLine line;
  bool host = false;
  std::vector<std::string> rest, hostOptions;
  // Returns a copy of line carrying BadOption and the reason, which ends the parse.
  auto bad = [&](const std::string& why) {
    line.action = CommandLine::Action::BadOption;
    line.problem = why;
    return line;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Computed before any ++i, so it tells whether one more argument follows this option.
    const bool hasValue = i + 1 < args.size();
    // Help and version win only over what follows, since an earlier bad option has already
    // returned.
    if (a == "--help" || a == "-h") return line.action = CommandLine::Action::Help, line;
    if (a == "--version") return line.action = CommandLine::Action::Version, line;
    if (a == "--password-lock") {
      const std::string value = hasValue ? args[i + 1] : "";
      if (value != "on" && value != "off") return bad("--password-lock needs on or off");
      line.action = CommandLine::Action::SetPasswordLock;
      line.passwordLock = value == "on";
      return line;
    }
    if (a == "-root" || a == "--root") {
      host = line.rootWindow = true;
    } else if (a == "-window-id" || a == "--window-id") {
      std::optional<uint32_t> id = hasValue ? ParseWindowId(args[++i]) : std::nullopt;
      if (!id) return bad("-window-id needs a window id (decimal or 0x hexadecimal)");
      host = true;
      line.hostWindow = *id;
    } else if (a == "--view-distance") {
      // The assignment is the test: an unreadable value leaves the override empty and fails the
      // option.
      if (!hasValue || !(line.overrides.viewDistance = WholeNumber(args[++i], -32768, 32767)))
        return bad("--view-distance needs a whole number");
    } else if (a == "--speed") {
      if (!hasValue || !(line.overrides.viewSpeed = WholeNumber(args[++i], 1, 20)))
        return bad("--speed needs a whole number from 1 to 20");
    } else if (a == "--turn") {
      const std::string way = hasValue ? args[++i] : "";
      // A missing value reads as "" and so falls through to the error.
      if (way == "left") line.overrides.viewRotation = view_rotation::Left;
      else if (way == "right") line.overrides.viewRotation = view_rotation::Right;
      else if (way == "none") line.overrides.viewRotation = view_rotation::None;
      else return bad("--turn needs left, right or none");
    } else if (a == "--names") {
      line.overrides.showNames = show_names::Shown;
    } else if (a == "--no-names") {
      line.overrides.showNames = show_names::Hidden;
    } else if (kHostFlags.count(a)) {
      hostOptions.push_back(a);
    } else if (kHostOptionsWithValue.count(a)) {
      hostOptions.push_back(a);
      // A value is consumed only when one follows, so a trailing "-delay" is gathered alone.
      if (hasValue) hostOptions.push_back(args[++i]);
    } else {
      // Unknown words are kept in their order, including any that start with a dash.
      rest.push_back(a);
    }
  }
  // A host that names its window in the environment starts us without a mode letter.
  const std::optional<uint32_t> envWindow =
      xscreensaverWindow && *xscreensaverWindow ? ParseWindowId(xscreensaverWindow) : std::nullopt;
  // With -root, the environment's window replaces the root window. Without a host option, it is
  // used only when no words are left for the mode letters, and after -window-id it is ignored. For
  // example, XSCREENSAVER_WINDOW=0x2a with -root gives hostWindow 42.
  if (envWindow && (host ? line.rootWindow : rest.empty())) {
    line.hostWindow = *envWindow;
    line.rootWindow = false;
    host = true;
  }
  // The hosts' own options are passed over beside a host mode or a mode argument. Alone they
  // are the argument text, read as any other ("-sync" has the mode letter S).
  if (!host && rest.empty()) rest = hostOptions;
  for (const std::string& r : rest) line.argumentText += (line.argumentText.empty() ? "" : " ") + r;
  // Otherwise the action stays ModeLetters, and argumentText may be empty.
  if (host) line.action = CommandLine::Action::HostMode;
  return line;
}

// The --speed range and the window-id forms listed here match what ParseCommandLine accepts.
std::string UsageText() {
  return R"(Usage: tessarin [MODE] [OPTION...]
A 3D solar-system screen saver.

Modes (the second character counts; the first is not looked at):
  (none)              the display in test mode: the pointer stays, moving it does not end it
  /s                  the screen saver; with the password lock on, a screen locker
  /c                  the settings dialog
  /p WINDOW           a still preview inside that X window (decimal id)
  /a                  password change (the lock uses the login password: nothing to do)

Inside another program's window (XScreenSaver, xsecurelock); the host ends the run with SIGTERM:
  -root               draw in the window named by XSCREENSAVER_WINDOW, else the root window
  -window-id WINDOW   draw in that window (decimal or 0x hexadecimal)
  Unknown host options (-fps, -install, -visual ...) are passed over.

Settings for this run only (the settings file is not written):
  --view-distance N   how far the viewpoint travels at the start (-160: the Earth's distance)
  --turn left|right|none
  --speed N           turning speed, 1 to 20
  --names, --no-names show or hide the names

Turning the password lock on or off (written to the registry file below):
  --password-lock on|off

  -h, --help          this text
  --version           the version

Environment:
  XSCREENSAVER_WINDOW  the window to draw in, set by screen-saver hosts
  TESSARIN_DEBUG=1     one line on standard error for every failure skipped silently
  TESSARIN_DEVICE      hardware or reference: the only rendering device tried
  TESSARIN_AUDIO_SINK  a GStreamer sink description for the music
  TESSARIN_CDROM       the CD drive or BIN/CUE image to play
  XDG_CONFIG_HOME      where the registry file tessarin/user.reg lies (the password lock)

Files:
  Tessarin.ini         the settings, in the program folder
  Vantorel1.x, Vantorel2.x
                       the meshes, in the program folder
  Vantorel00.bmp ...   texture files, in the program folder while the display runs
  ~/.config/tessarin/user.reg
                       "ScreenSaveUsePassword"=dword:00000001 turns the password lock on
)";
}
}  // namespace core
