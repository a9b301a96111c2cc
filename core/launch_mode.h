// The command line of the screen-saver host: the argument text, its mode letter and
// the numbers that follow it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {
enum class LaunchMode { Preview, ChangePassword, Configure, Saver, Test };

// The arguments after the program's own path, joined by one blank, leading blanks removed.
std::string ArgumentTextFromArgs(int argc, const char* const* argv);

// Characters, not bytes, are counted in the argument text (UTF-8; a byte that is no part of
// a character counts as one): "／s" has its mode letter where "/s" has it.
// The text from character n on (counted from 1); empty past its end.
std::string_view FromCharacter(std::string_view text, size_t n);

// Character 2 of the argument text, upper-cased; nothing when the text is shorter. A
// character outside ASCII is no letter of a mode (it is returned as 0).
std::optional<char> ModeLetter(std::string_view argumentText);

// The mode the argument text asks for; nothing means "end the process".
std::optional<LaunchMode> LaunchModeOf(std::string_view argumentText);

// The lenient number reading: leading blanks and tabs skipped, reading stops at the first
// character that cannot continue a decimal number, no number gives 0, the result is
// rounded to the nearest whole number (halves to even). Nothing when it does not fit 32 bits.
std::optional<int32_t> LenientNumber(std::string_view text);

// The host window of a preview request ("/p 1234", "/p:1234"): the number from character 4.
uint32_t PreviewHostWindow(std::string_view argumentText);
// The parent window of a password-change request ("/a 1234"): the number from character 3,
// trimmed; 0 when there is none.
uint32_t PasswordDialogParent(std::string_view argumentText);
// The window a settings request names as the dialog's owner ("/c:1234", as Windows' screen
// saver settings pass their own window): the number from character 4; 0 when there is none.
uint32_t ConfigureOwnerWindow(std::string_view argumentText);
}  // namespace core
