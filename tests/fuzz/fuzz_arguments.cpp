// The argument text, its mode letter and the lenient number reading. What they promise:
// - the mode comes from character 2 alone, upper-cased, whatever character 1 is; an empty text
//   is the test mode, any letter but P, A, C and S (or a text too short to have one) ends the run;
// - the lenient number reads a decimal number from the text's start after blanks and tabs,
//   0 where none begins there, and a whole number written plainly reads as itself; the preview's
//   and the owner's window are that number from character 4, the password parent's from 3;
// - the argument text made of the program's words is those words joined by one blank, never
//   starting with a blank;
// - the command line's own options: a value that is no plain whole number in range is refused,
//   a help or version request asked first is given whatever follows.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/launch_mode.h"
#include "tests/fuzz/require.h"

namespace {
using core::LaunchMode;

// The texts a fuzzed text is cut into at NUL bytes, as a command line's words are.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  for (size_t nul; (nul = text.find('\0', at)) != std::string::npos; at = nul + 1) words.push_back(text.substr(at, nul - at));
  words.push_back(text.substr(at));
  return words;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string line = text.c_str();  // an argument text holds no NUL

  // The mode letter.
  const std::optional<LaunchMode> mode = core::LaunchModeOf(line);
  const std::optional<char> letter = core::ModeLetter(line);
  if (line.empty()) {
    REQUIRE(mode == LaunchMode::Test);
  } else if (!letter || (*letter != 'P' && *letter != 'A' && *letter != 'C' && *letter != 'S')) {
    REQUIRE(!mode);
  } else {
    REQUIRE(mode.has_value());
    REQUIRE(std::isupper(static_cast<unsigned char>(*letter)));
  }
  if (!line.empty() && static_cast<unsigned char>(line[0]) < 0x80) {
    for (char first : {'/', '-', 'x', ' '}) REQUIRE(core::LaunchModeOf(first + line.substr(1)) == mode || line.size() == 1);
  }

  // The lenient number and the windows read with it.
  const std::optional<int32_t> number = core::LenientNumber(line);
  size_t start = line.find_first_not_of(" \t");
  const bool startsNumber = start != std::string::npos &&
                            (std::isdigit(static_cast<unsigned char>(line[start])) ||
                             ((line[start] == '-' || line[start] == '+' || line[start] == '.') && start + 1 < line.size() &&
                              (std::isdigit(static_cast<unsigned char>(line[start + 1])) || line[start + 1] == '.')));
  if (!startsNumber) REQUIRE(number == 0);
  if (number) REQUIRE(core::LenientNumber(std::to_string(*number)) == number);
  REQUIRE(core::PreviewHostWindow(line) == uint32_t(core::LenientNumber(core::FromCharacter(line, 4)).value_or(0)));
  REQUIRE(core::ConfigureOwnerWindow(line) == core::PreviewHostWindow(line));
  if (number && *number > 0) REQUIRE(core::PreviewHostWindow("/p " + std::to_string(*number)) == uint32_t(*number));

  // The argument text of the program's words.
  const std::vector<std::string> words = Words(text);
  std::vector<const char*> argv = {"tessarin"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  const std::string joined = core::ArgumentTextFromArgs(int(argv.size()), argv.data());
  REQUIRE(joined.empty() || (joined[0] != ' ' && joined[0] != '\t'));
  std::string expected;
  for (size_t i = 0; i < words.size(); ++i) expected += (i ? " " : "") + words[i];
  const size_t first = expected.find_first_not_of(" \t");
  REQUIRE(joined == (first == std::string::npos ? std::string() : expected.substr(first)));

  // Options with values: refused unless a plain whole number in range (or a known word).
  const core::CommandLine speed = core::ParseCommandLine({"--speed", line}, nullptr);
  if (speed.action != core::CommandLine::Action::BadOption) {
    // Digits only (leading zeros allowed), whose value is the speed.
    const std::string significant = line.substr(std::min(line.find_first_not_of('0'), line.size()));
    REQUIRE(!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && significant.size() <= 2);
    REQUIRE(speed.overrides.viewSpeed && *speed.overrides.viewSpeed >= 1 && *speed.overrides.viewSpeed <= 20 &&
            std::stoi("0" + significant) == *speed.overrides.viewSpeed);
  }
  const core::CommandLine turn = core::ParseCommandLine({"--turn", line}, nullptr);
  REQUIRE((turn.action == core::CommandLine::Action::BadOption) == (line != "left" && line != "right" && line != "none"));
  // Help and version asked first are given whatever follows.
  std::vector<std::string> args = words;
  args.insert(args.begin(), "--help");
  REQUIRE(core::ParseCommandLine(args, nullptr).action == core::CommandLine::Action::Help);
  args[0] = "--version";
  REQUIRE(core::ParseCommandLine(args, nullptr).action == core::CommandLine::Action::Version);
  return 0;
}
