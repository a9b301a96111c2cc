/*
 * Looks at the default visual of Qt's Xlib display: TrueColor or DirectColor of 15 bits or more is
 * enough; anything else gets a sentence naming its colour count and visual class. Without a Qt
 * display there is nothing to say.
 */
#include "platform/x11/screen_colours.h"

// Qt's headers before Xlib's: Xlib's macros (None, Bool ...) break Qt's.
#include "platform/x11/qt_connection.h"

#include <X11/Xlib.h>
#include <algorithm>

namespace platform {
std::optional<std::string> WhyTheScreenCannotShowTheScene() {
  Display* d = QtXlibDisplay();
  if (d == nullptr) return std::nullopt;
  const int screen = DefaultScreen(d);
  const Visual* v = DefaultVisual(d, screen);
  const int depth = DefaultDepth(d, screen);
  if ((v->c_class == TrueColor || v->c_class == DirectColor) && depth >= 15) return std::nullopt;
  // The TrueColor and DirectColor names are reached only for depths below 15.
  const char* kind = v->c_class == PseudoColor ? "PseudoColor" : v->c_class == StaticColor ? "StaticColor"
                     : v->c_class == GrayScale ? "GrayScale" : v->c_class == StaticGray ? "StaticGray"
                     : v->c_class == TrueColor ? "TrueColor" : "DirectColor";
  // Depth is capped at 24 to keep the shift in range; an 8-bit PseudoColor screen gives "it shows
  // 256 colours (8-bit PseudoColor)".
  return "it shows " + std::to_string(1L << std::min(depth, 24)) + " colours (" + std::to_string(depth) + "-bit " + kind + ")";
}
}  // namespace platform
