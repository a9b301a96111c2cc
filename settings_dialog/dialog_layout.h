// The settings dialog's layout, shared by every window system that shows it: each control's
// place in logical pixels (its parent's client area), the scale at which the layout fits the
// screen it opens on, and the order the keyboard visits the controls in.
#pragma once
#include <array>
#include <vector>

namespace settings_dialog {

struct LayoutRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LayoutRect&) const = default;
};

// The client area: the outer panel; the window with its frame is 6 and 25 pixels larger.
constexpr LayoutRect kDialogArea{0, 0, 423, 411};
constexpr int kFrameWidth = 6, kFrameHeight = 25;

// Every control's place, in its panel's client area. The outer panel holds the two inner
// panels, the banner, the buttons and the link.
enum class Panel { Outer, Music, View };
constexpr LayoutRect kMusicPanel{12, 12, 400, 124};
constexpr LayoutRect kBanner{12, 136, 400, 75};
constexpr LayoutRect kViewPanel{12, 208, 400, 129};
constexpr LayoutRect kConfirmButton{248, 348, 81, 21};
constexpr LayoutRect kCancelButton{332, 348, 81, 21};
constexpr LayoutRect kPageLink{12, 380, 214, 13};
constexpr LayoutRect kPageMessage{232, 380, 180, 13};  // said beside the link when no program opens it

// The music panel; marks and labels by choice (0 "ＢＧＭ無し" sits below 1 "音楽CD").
constexpr std::array<LayoutRect, 3> kMusicMarks = {{{20, 44, 13, 13}, {20, 28, 13, 13}, {20, 60, 13, 13}}};
constexpr std::array<LayoutRect, 3> kMusicLabels = {{{36, 44, 55, 13}, {36, 28, 43, 13}, {36, 60, 60, 13}}};
constexpr std::array<const char*, 3> kMusicCaptions = {"ＢＧＭ無し", "音楽CD", "MP3、WAV"};
constexpr LayoutRect kRepeatBox{104, 24, 41, 21};
constexpr LayoutRect kChooseFileButton{104, 56, 53, 21};
constexpr LayoutRect kMusicFileBox{36, 80, 353, 33};

// The viewpoint panel.
constexpr LayoutRect kDistanceValue{72, 40, 89, 13};
constexpr LayoutRect kDistanceBar{36, 56, 157, 17};
constexpr LayoutRect kNamesBox{100, 96, 13, 13};
constexpr std::array<LayoutRect, 3> kTurnMarks = {{{316, 24, 13, 13}, {316, 40, 13, 13}, {316, 56, 13, 13}}};
constexpr std::array<LayoutRect, 3> kTurnLabels = {{{332, 24, 36, 13}, {332, 40, 36, 13}, {332, 56, 22, 13}}};
constexpr std::array<const char*, 3> kTurnCaptions = {"左回り", "右回り", "なし"};
constexpr LayoutRect kSpeedBar{316, 80, 69, 17};

// The captions that name a control or give a hint.
struct FixedCaption {
  Panel panel;
  LayoutRect place;
  const char* text;
  bool centred;
};
constexpr std::array<FixedCaption, 10> kFixedCaptions = {{
    {Panel::Music, {148, 28, 66, 13}, "曲目をﾘﾋﾟｰﾄ", false},
    {Panel::View, {12, 24, 162, 13}, "視点の位置(太陽までの距離)", false},
    {Panel::View, {36, 40, 25, 13}, "遠い", false},
    {Panel::View, {168, 40, 25, 13}, "近い", false},
    {Panel::View, {64, 76, 101, 13}, "(-160 : 地球位置)", true},
    {Panel::View, {16, 96, 78, 13}, "惑星名の表示", false},
    {Panel::View, {244, 40, 65, 13}, "視点の移動", false},
    {Panel::View, {244, 84, 62, 13}, "移動の速さ", false},
    {Panel::View, {316, 100, 25, 13}, "遅い", false},
    {Panel::View, {360, 100, 25, 13}, "速い", false},
}};

// The captions of the buttons and the link, the file chooser's texts, and the dialog's font:
// "ＭＳ Ｐゴシック" at 12 pixels (9 points at 96 pixels per inch) before scaling.
constexpr const char* kConfirmCaption = "設定";
constexpr const char* kCancelCaption = "ｷｬﾝｾﾙ";
constexpr const char* kChooseFileCaption = "参照";
constexpr const char* kNoBrowserMessage = "ブラウザがありません";
// Said (with the file's path on the next line) when 設定 could not write the settings file.
constexpr const char* kNotSavedMessage = "設定を保存できませんでした。";
constexpr const char* kFileChooserTitle = "ﾌｧｲﾙを開く";
constexpr const char* kFileChooserFilterName = "BGMﾌｧｲﾙ (MP3 WAV)";
constexpr const char* kFileChooserPatterns = "*.MP3;*.WAV";
constexpr const char* kDialogFontFace = "ＭＳ Ｐゴシック";
constexpr int kFontPixels = 12;
// The font's pixel height at a scale: never taller than the scaled labels.
int FontPixels(double scale);

// Every text of the dialog that people read (its caption, captions, buttons, messages and
// the file chooser's texts), in Japanese: what each translation file must translate.
std::vector<const char*> TextsPeopleRead();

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

// The choice that is its group's keyboard stop: the chosen one, or the top one when the
// stored value shows none chosen.
int KeyboardStopOf(const std::array<int, 3>& topDown, int chosen);
}  // namespace settings_dialog
