// The settings dialog's layout, shared by every window system that shows it: each control's
// place in logical pixels (its parent's client area), the scale at which the layout fits the
// screen it opens on, and the order the keyboard visits the controls in.
#pragma once
#include <array>

namespace settings_dialog {

struct LayoutRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LayoutRect&) const = default;
};

// The client area: the outer panel; the window with its frame is 6 and 25 pixels larger.
constexpr LayoutRect kDialogArea{0, 0, 423, 411};
constexpr int kFrameWidth = 6, kFrameHeight = 25;

// The scale the layout is drawn at on a screen whose free area is that large (in the same
// pixels as the layout): 1 where the dialog fits, less where it would not (a small screen
// of high density), so that the whole dialog, its link included, is on the screen.
double FitScale(int availableWidth, int availableHeight);

// A place scaled with its edges rounded: controls side by side stay side by side and never
// come to overlap.
LayoutRect Scaled(const LayoutRect& r, double scale);

// The keyboard's stops, in reading order (top left to bottom right, the music panel, then the
// viewpoint panel's columns, then the buttons and the link). A group of choices is one stop;
// the arrows move inside it.
enum class Stop { MusicChoice, RepeatBox, ChooseFile, DistanceBar, NamesBox, TurnChoice, SpeedBar, Confirm, Cancel, Link };
constexpr std::array<Stop, 10> kTabOrder = {Stop::MusicChoice, Stop::RepeatBox,  Stop::ChooseFile, Stop::DistanceBar,
                                            Stop::NamesBox,    Stop::TurnChoice, Stop::SpeedBar,   Stop::Confirm,
                                            Stop::Cancel,      Stop::Link};

// The choices of a group from top to bottom: the music panel shows "音楽CD" (1) above
// "ＢＧＭ無し" (0) above "MP3、WAV" (2); the turning choices are in their own order.
constexpr std::array<int, 3> kMusicChoicesTopDown = {1, 0, 2};
constexpr std::array<int, 3> kTurnChoicesTopDown = {0, 1, 2};

// The choice an arrow key moves to (step -1 up, +1 down), wrapping round as radio buttons
// do; from a stored value no choice shows, the first or the last.
int NextChoice(const std::array<int, 3>& topDown, int current, int step);
}  // namespace settings_dialog
