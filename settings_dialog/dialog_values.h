// The settings dialog's value rules: the repeat box's text, and the panels' shading.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace settings_dialog {
// The "##" pattern: the decimal text without leading zeros, empty for 0.
std::string FormatRepeat(int value);
// The repeat box's text on confirm: a number is rounded (halves to even); anything else,
// the empty text included, gives 0. Nothing when the number does not fit 16 bits.
std::optional<int16_t> RepeatFromText(const std::string& text);
// Grey level s of panel row y for a panel H rows high: |sin(y / (H / 3.142))| × 220,
// rounded halves to even. The row's colour is (s, s, s + 30).
int PanelShade(int y, double height);
}  // namespace settings_dialog
