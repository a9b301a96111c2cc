/*
 * Converts the repeat box's text in both directions and computes a panel's shading one row at a
 * time.
 */
#include "settings_dialog/dialog_values.h"

#include <charconv>
#include <cmath>

#include "core/number_text.h"

namespace settings_dialog {
std::string FormatRepeat(int value) {
  return value == 0 ? std::string() : std::to_string(value);
}

std::optional<int16_t> RepeatFromText(const std::string& text) {
  std::string_view s = core::TrimBlanks(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // Empty, unparsable or partly parsed text gives 0; only a finite number beyond 16 bits gives
  // nothing.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(value)) return 0;
  double rounded = std::nearbyint(value);
  if (rounded < -32768 || rounded > 32767) return std::nullopt;
  return int16_t(rounded);
}

int PanelShade(int y, double height) {
  double k = height / 3.142;
  // Example: for height 100, k ≈ 31.8; row 50 gives |sin(1.571)| × 220 ≈ 220.
  return int(std::nearbyint(std::fabs(std::sin(y / k)) * 220));
}
}  // namespace settings_dialog
