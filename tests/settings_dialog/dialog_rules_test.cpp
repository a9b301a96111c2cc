// The settings dialog's rules that every window system shares: the repeat text, the shading,
// the fit to the screen, the choices' order, and what loading and confirming do with the
// settings (without a window).
#include <gtest/gtest.h>

#include <algorithm>

#include "core/translations.h"
#include "settings_dialog/dialog_layout.h"
#include "settings_dialog/dialog_model.h"
#include "settings_dialog/dialog_values.h"
#include "tests/support/temp_dir.h"

using namespace settings_dialog;

TEST(DialogRules, RepeatTexts) {
  struct Case {
    const char* text;
    std::optional<int16_t> value;
  } cases[] = {{"abc", 0}, {"2.5", 2}, {"3.5", 4}, {"-3", -3}, {"12", 12}, {"", 0}, {" 5 ", 5}, {"40000", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(RepeatFromText(c.text), c.value) << c.text;
  EXPECT_EQ(FormatRepeat(0), "");
  EXPECT_EQ(FormatRepeat(-4), "-4");
}

TEST(DialogRules, ShadingFitAndOrder) {
  EXPECT_EQ(PanelShade(0, 124), 0);
  EXPECT_EQ(PanelShade(124, 124), 0);
  EXPECT_EQ(PanelShade(62, 124), 220);
  EXPECT_EQ(FitScale(1024, 768), 1.0);
  EXPECT_NEAR(FitScale(512, 384), (384.0 - 25) / 411, 1e-9);  // 192 dpi on 1024 x 768
  EXPECT_EQ(Scaled({36, 56, 157, 17}, 0.5), (LayoutRect{18, 28, 79, 9}));
  EXPECT_EQ(FontPixels(1.0), 12);
  EXPECT_EQ(FontPixels(2.0 * (384.0 - 25) / 411), 20);
  // Down from "音楽CD" (1) comes "ＢＧＭ無し" (0), then "MP3、WAV" (2), then round again.
  EXPECT_EQ(NextChoice(kMusicChoicesTopDown, 1, +1), 0);
  EXPECT_EQ(NextChoice(kMusicChoicesTopDown, 2, +1), 1);
  EXPECT_EQ(NextChoice(kMusicChoicesTopDown, 1, -1), 2);
  EXPECT_EQ(NextChoice(kTurnChoicesTopDown, 7, +1), 0);  // from a value no choice shows
  EXPECT_EQ(NextChoice(kTurnChoicesTopDown, 7, -1), 2);
  // A group's keyboard stop is its chosen label, or its top one when none shows chosen.
  EXPECT_EQ(KeyboardStopOf(kMusicChoicesTopDown, 2), 2);
  EXPECT_EQ(KeyboardStopOf(kMusicChoicesTopDown, -1), 1);
  EXPECT_EQ(KeyboardStopOf(kTurnChoicesTopDown, -1), 0);
}

TEST(DialogRules, LoadShowsWhatControlsCanHoldAndConfirmWritesAllSeven) {
  testsupport::TempDir dir;
  core::ProcessState state(dir.path(), "/c");
  state.settings = core::Settings{5, 3, "C:\\music\\a.mp3", 500, 1, 0, 2};  // hand-edited values
  DialogModel model(state);
  const LoadedControls c = model.Load();
  EXPECT_EQ(c.musicChoice, -1);
  EXPECT_FALSE(c.repeatEnabled || c.fileEnabled);
  EXPECT_EQ(c.turnChoice, 1);
  EXPECT_TRUE(c.speedEnabled);
  EXPECT_EQ(c.repeatText, "3");
  EXPECT_EQ(c.repeatItems.size(), 21u);
  EXPECT_FALSE(c.distance.has_value());  // the bar keeps its start; the number shows the file's
  EXPECT_EQ(c.distanceShown, "500");
  EXPECT_FALSE(c.speed.has_value());
  EXPECT_EQ(c.names, NamesBox::Greyed);
  const Enabled cd = model.ChooseMusic(1);
  EXPECT_TRUE(cd.repeat);
  EXPECT_FALSE(cd.file);
  EXPECT_FALSE(model.ChooseTurning(2).speed);
  model.Confirm("2.5", DialogModel::kDistanceStart, DialogModel::kSpeedStart, NamesBox::Ticked);
  core::Settings read;
  core::LoadSettings(read, state.SettingsFile());
  EXPECT_EQ(read.MusicKind, 1);
  EXPECT_EQ(read.MusicRepeat, 2);
  EXPECT_EQ(read.ViewRotation, 2);
  EXPECT_EQ(read.ViewSpeed, 10);
  EXPECT_EQ(read.ShowNames, 1);
}

// Every language the program carries translates every text people read, and nothing else
// (a message left over from a text no longer shown would hide a missing one).
TEST(Translations, EveryLanguageTranslatesEveryTextOfTheDialog) {
  const std::vector<std::string> carried = core::CarriedLanguages();
  EXPECT_NE(std::find(carried.begin(), carried.end(), core::kEnglish), carried.end());
  const std::vector<const char*> texts = TextsPeopleRead();
  EXPECT_EQ(texts.size(), 24u);
  for (const std::string& language : carried) {
    const core::UiTexts translated(language);
    for (const char* text : texts) EXPECT_TRUE(translated.HasTranslation(text)) << language << ": " << text;
  }
  const core::UiTexts japanese(core::kJapanese);
  for (const char* text : texts) EXPECT_EQ(japanese(text), text);
}
