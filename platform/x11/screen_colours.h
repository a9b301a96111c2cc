// Whether the X screen can show the scene's colours: a screen of 15 bits or more of TrueColor
// (or DirectColor) can; an 8-bit PseudoColor screen, a grey or static one cannot (the
// toolkit paints nothing there, and neither OpenGL nor a picture of the scene reaches it).
#pragma once
#include <optional>
#include <string>

namespace platform {
// Why the screen of the toolkit's display cannot show the scene ("it shows 256 colours
// (8-bit PseudoColor)"); nothing when it can.
std::optional<std::string> WhyTheScreenCannotShowTheScene();
}  // namespace platform
