// The settings dialog with its real widgets, in-process.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFontInfo>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include "assets/embedded_pictures.h"
#include "platform/system/codepage.h"
#include "platform/x11/zoom_animation.h"
#include "settings_dialog/dialog_layout.h"
#include "settings_dialog/dialog_values.h"
#include "core/language.h"
#include "settings_dialog/linux/settings_dialog.h"
#include "tests/support/temp_dir.h"

using namespace settings_dialog;
using testsupport::ReadFile;

namespace {
// Holds one dialog over a fresh temporary folder. module is the process state the dialog reads its
// settings from and writes the ini file through, and language must be set before Open creates the
// dialog. Member order matters: dir is built before module, which takes its path.
struct DialogFixture {
  testsupport::TempDir dir;
  core::ProcessState module{dir.path(), "/c"};
  std::unique_ptr<SettingsDialog> dialog;
  std::string language = core::kJapanese;
  // Stores the settings, builds and loads the dialog, shows it, and runs pending events so that
  // geometry and painting are settled before a test looks. Calling it again replaces the dialog.
  void Open(const core::Settings& s) {
    module.settings = s;
    dialog = std::make_unique<SettingsDialog>(module, language);
    dialog->Load();
    dialog->show();
    QApplication::processEvents();
  }
  // A mark counts as selected only when its pixmap matches the embedded mark_on.png image pixel
  // for pixel.
  bool MarkSelected(QLabel* mark) const {
    const assets::StoredBytes on = assets::Picture("mark_on.png");
    QPixmap expected;
    expected.loadFromData(on.data(), uint(on.size()));
    return mark->pixmap().toImage() == expected.toImage();
  }
  // The file Confirm writes; tests read it back through LoadSettings or byte for byte.
  std::string IniFile() const { return dir / "Tessarin.ini"; }
};

// As the tests use them, the fields are MusicKind, MusicRepeat, MusicFile, ViewDistance,
// ViewRotation, ViewSpeed and ShowNames. Here that means no music, distance 0, rotation 0, speed
// 10 and names ticked.
core::Settings Typical() {
  return core::Settings{0, 0, "", 0, 0, 10, 1};
}
}  // namespace

TEST(SettingsDialog, ControlsSitWhereTheLayoutPutsThem) {
  DialogFixture f;
  f.Open(Typical());
  SettingsDialog& d = *f.dialog;
  EXPECT_EQ(d.windowTitle(), "Tessarinの設定");
  // On a screen too small for the layout (192 dpi on 1024 x 768) it is drawn smaller as a whole.
  auto scaled = [&](QRect r) {
    // Applies the dialog's LayoutScale to a layout rectangle. At scale 1 the expected rectangles
    // are the layout's own; at 0.5, {36, 56, 157, 17} becomes {18, 28, 79, 9}.
    const LayoutRect s = Scaled({r.x(), r.y(), r.width(), r.height()}, d.LayoutScale());
    return QRect(s.x, s.y, s.width, s.height);
  };
  // The layout is 423 by 411 before scaling.
  EXPECT_EQ(d.size(), scaled({0, 0, 423, 411}).size());
  struct Place {
    QWidget* w;
    QRect r;
  } places[] = {
      {d.musicPanel, {12, 12, 400, 124}},   {d.banner, {12, 136, 400, 75}}, {d.viewPanel, {12, 208, 400, 129}},
      {d.okButton, {248, 348, 81, 21}},  {d.cancelButton, {332, 348, 81, 21}}, {d.pageLink, {12, 380, 214, 13}},
      {d.musicMarks[1], {20, 28, 13, 13}}, {d.musicLabels[0], {36, 44, 55, 13}}, {d.repeatTrackBox, {104, 24, 41, 21}},
      {d.chooseFileButton, {104, 56, 53, 21}}, {d.musicFileLabel, {36, 80, 353, 33}}, {d.distanceBar, {36, 56, 157, 17}},
      {d.distanceValueLabel, {72, 40, 89, 13}},   {d.showNamesBox, {100, 96, 13, 13}}, {d.turnMarks[2], {316, 56, 13, 13}},
      {d.speedBar, {316, 80, 69, 17}},  {d.fixedCaptions[4], {64, 76, 101, 13}},  {d.fixedCaptions[9], {360, 100, 25, 13}},
  };
  // The object name identifies which widget is misplaced.
  for (const Place& p : places) EXPECT_EQ(p.w->geometry(), scaled(p.r)) << p.w->objectName().toStdString();
  EXPECT_EQ(d.okButton->text(), "設定");
  EXPECT_EQ(d.cancelButton->text(), "ｷｬﾝｾﾙ");
  EXPECT_EQ(d.okButton->palette().color(QPalette::Button), QColor(192, 192, 192));
  EXPECT_TRUE(d.pageLink->font().underline());
  EXPECT_EQ(d.musicLabels[0]->font().family(), "ＭＳ Ｐゴシック");
  // Choice marks carry a bitmap cursor with its hot spot at (12, 10), while the names box keeps a
  // standard one.
  EXPECT_EQ(d.musicMarks[0]->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(d.musicMarks[0]->cursor().hotSpot(), QPoint(12, 10));
  EXPECT_NE(d.showNamesBox->cursor().shape(), Qt::BitmapCursor);
}

TEST(SettingsDialog, LoadsTheSettingsIntoItsControls) {
  DialogFixture f;
  f.Open(core::Settings{1, 7, "/music/a.mp3", -160, 1, 15, 0});
  SettingsDialog& d = *f.dialog;
  // Music kind 1 selects the second mark and enables the repeat box but not the file button.
  EXPECT_TRUE(f.MarkSelected(d.musicMarks[1]));
  EXPECT_FALSE(f.MarkSelected(d.musicMarks[0]));
  EXPECT_TRUE(f.MarkSelected(d.turnMarks[1]));
  EXPECT_TRUE(d.repeatTrackBox->isEnabled());
  EXPECT_FALSE(d.chooseFileButton->isEnabled());
  EXPECT_EQ(d.repeatTrackBox->currentText(), "7");
  EXPECT_EQ(d.repeatTrackBox->count(), 21);
  // The list holds an empty item for repeat 0, then 1 to 20, which makes 21 items.
  EXPECT_EQ(d.repeatTrackBox->itemText(0), "");
  EXPECT_EQ(d.repeatTrackBox->itemText(20), "20");
  EXPECT_EQ(d.musicFileLabel->text(), "/music/a.mp3");
  EXPECT_EQ(d.distanceBar->value(), -160);
  EXPECT_EQ(d.distanceValueLabel->text(), "-160");
  EXPECT_EQ(d.speedBar->value(), 15);
  EXPECT_EQ(d.showNamesBox->checkState(), Qt::Unchecked);
  DialogFixture ticked;
  ticked.Open(Typical());
  // A stored ShowNames of 1 shows as ticked, against 0 above, which shows as empty.
  EXPECT_EQ(ticked.dialog->showNamesBox->checkState(), Qt::Checked);
}

TEST(SettingsDialog, EveryCaptionFitsItsLabel) {
  for (const char* language : {core::kJapanese, core::kEnglish}) {
    DialogFixture f;
    f.language = language;
    f.Open(Typical());
    int measured = 0;
    for (QLabel* label : f.dialog->findChildren<QLabel*>()) {
      // Empty and word-wrapping labels are left out, so only single-line captions are measured and
      // counted.
      if (label->text().isEmpty() || label->wordWrap()) continue;
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << language << ": " << label->text().toStdString();
      EXPECT_LE(label->fontMetrics().height(), label->height()) << language << ": " << label->text().toStdString();
      // Whole inside its panel.
      EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry())) << language << ": " << label->text().toStdString();
      ++measured;
    }
    // The same 18 labels are measured in both languages.
    EXPECT_EQ(measured, 18) << language;  // every caption of the layout, the link and the distance shown
    // Button text must be strictly narrower than its button.
    for (QPushButton* button : {f.dialog->okButton, f.dialog->cancelButton, f.dialog->chooseFileButton})
      EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width()) << language << ": " << button->text().toStdString();
  }
}

TEST(SettingsDialog, ControlsKeepApartAndGrowTogetherWithTheScreen) {
  for (const char* language : {core::kJapanese, core::kEnglish}) {
    DialogFixture f;
    f.language = language;
    f.Open(Typical());
    SettingsDialog& d = *f.dialog;
    // Whatever the density, the dialog is its layout scaled as a whole.
    const qreal ratio = d.devicePixelRatioF();
    // When set, the variable gives the expected density: the ratio is dpi / 96, so 192 gives 2.0.
    if (const char* dpi = std::getenv("TESSARIN_TEST_XFT_DPI")) {
      EXPECT_NEAR(ratio, std::atof(dpi) / 96, 0.01);
    }
    const double scale = d.LayoutScale();
    // For example, at scale 1 this is exactly 423 by 411.
    EXPECT_EQ(d.size(), QSize(int(std::lround(423 * scale)), int(std::lround(411 * scale)))) << language;
    // The caption font follows floor(12 * scale) pixels, to within one device pixel; at scale 1
    // that is 12.
    EXPECT_NEAR(QFontInfo(d.fixedCaptions[1]->font()).pixelSize() * ratio, std::floor(12 * scale) * ratio, 1);
    // No two controls of a panel cover each other.
    for (QWidget* panel : std::initializer_list<QWidget*>{d.musicPanel, d.viewPanel, d.outerPanel}) {
      std::vector<QWidget*> controls;
      for (QObject* o : panel->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !dynamic_cast<ShadedPanel*>(w)) controls.push_back(w);
      // Each pair of controls is compared once, with i < j.
      for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
          EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
              << language << ": " << controls[i]->metaObject()->className() << " " << controls[j]->metaObject()->className();
    }
  }
}

// English, as a user with an English desktop sees it: every text translated, the title too.
TEST(SettingsDialog, SpeaksEnglishWhereTheUserDoes) {
  DialogFixture f;
  f.language = core::kEnglish;
  f.Open(Typical());
  SettingsDialog& d = *f.dialog;
  EXPECT_EQ(d.windowTitle().toStdString(), "Tessarin Settings");
  EXPECT_EQ(d.okButton->text().toStdString(), "OK");
  EXPECT_EQ(d.cancelButton->text().toStdString(), "Cancel");
  EXPECT_EQ(d.musicLabels[1]->text().toStdString(), "Audio CD");
  EXPECT_EQ(d.fixedCaptions[1]->text().toStdString(), "Viewpoint (distance to the Sun)");
  // No Japanese left on any control.
  for (QWidget* w : d.findChildren<QWidget*>()) {
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    // Code points from 0x3000 up cover the kana, the CJK ideographs and the full-width forms, so
    // anything below them has no Japanese.
    for (QChar c : text) EXPECT_LT(c.unicode(), 0x3000) << text.toStdString();
  }
}

TEST(SettingsDialog, TheLinkIsUnderlinedInsideItsLabel) {
  DialogFixture f;
  f.Open(Typical());
  QLabel* link = f.dialog->pageLink;
  // The label is grabbed as rendered, and its lower half is scanned row by row. A row counts as
  // the underline when at least 90% of the pixels across the text width are light (lightness above
  // 200); for text 100 pixels wide, that is 90 pixels.
  QImage shot = link->grab().toImage();
  const int textWidth = link->fontMetrics().horizontalAdvance(link->text());
  bool underlined = false;
  for (int y = shot.height() / 2; y < shot.height(); ++y) {
    int white = 0;
    for (int x = 0; x < textWidth; ++x) white += QColor(shot.pixel(x, y)).lightness() > 200;
    underlined |= white >= textWidth * 9 / 10;
  }
  EXPECT_TRUE(underlined);
}

TEST(SettingsDialog, ALongMusicPathKeepsItsFileNameInSight) {
  // The folder is long enough to force wrapping. The three cases are a short path shown whole, a
  // long path whose last line is exactly the file name, and an 80-character name too long for one
  // line, where only its ending is checked.
  const std::string folder = "/home/someone/Music/Collections/Soundtracks of the long winter evenings/Disc 2/";
  struct Case {
    std::string path;
    QString lastLine;
  } cases[] = {{"/music/a.mp3", "/music/a.mp3"},
               {folder + "Night flight over the sea.mp3", "Night flight over the sea.mp3"},
               {folder + std::string(80, 'x') + ".wav", ""}};
  for (const Case& c : cases) {
    DialogFixture f;
    core::Settings s = Typical();
    s.MusicFile = c.path;
    f.Open(s);
    QLabel* box = f.dialog->musicFileLabel;
    const QStringList lines = box->text().split('\n');
    // At most two lines, each within the box's content width, with the extension kept visible; the
    // tooltip always carries the whole path.
    ASSERT_LE(lines.size(), 2) << c.path;
    for (const QString& line : lines)
      EXPECT_LE(box->fontMetrics().horizontalAdvance(line), box->contentsRect().width()) << line.toStdString();
    if (!c.lastLine.isEmpty()) {
      EXPECT_EQ(lines.back(), c.lastLine) << c.path;
    }
    EXPECT_TRUE(lines.back().endsWith(".mp3") || lines.back().endsWith(".wav")) << c.path;
    EXPECT_EQ(box->toolTip().toStdString(), c.path);
  }
}

TEST(SettingsDialog, TheFileChooserSpeaksJapaneseAndShowsTheFilterAsGiven) {
  DialogFixture f;
  f.Open(core::Settings{2, 0, "", 0, 0, 10, 1});
  QStringList texts, filters;
  // The chooser is modal, so ChooseMusicFile blocks. The timer fires inside the chooser's event
  // loop, collects its texts and filter items, then rejects it so the call returns. With no modal
  // widget, texts stays empty and the assert below fails.
  QTimer::singleShot(300, [&] {
    QWidget* chooser = QApplication::activeModalWidget();
    if (!chooser) return;
    for (QLabel* l : chooser->findChildren<QLabel*>()) texts << l->text();
    for (QAbstractButton* b : chooser->findChildren<QAbstractButton*>()) texts << b->text();
    if (auto* box = chooser->findChild<QComboBox*>("fileTypeCombo"))
      for (int i = 0; i < box->count(); ++i) filters << box->itemText(i);
    static_cast<QDialog*>(chooser)->reject();
  });
  f.dialog->ChooseMusicFile();
  ASSERT_FALSE(texts.isEmpty());
  // None of the stock English captions may show.
  for (const char* english : {"Look in:", "File &name:", "Cancel", "&Open", "Files of type:"})
    EXPECT_FALSE(texts.contains(english)) << english;
  EXPECT_TRUE(texts.contains("キャンセル")) << texts.join('|').toStdString();
  // The filter appears exactly as given, half-width katakana included, with no extension list
  // added.
  EXPECT_EQ(filters, QStringList{"BGMﾌｧｲﾙ (MP3 WAV)"});
}

TEST(SettingsDialog, TheNamesBoxTogglesBetweenEmptyAndTicked) {
  struct Case {
    int16_t stored;
    std::vector<int16_t> afterEachClick;
  } cases[] = {{0, {1, 0, 1}}, {1, {0, 1}}, {2, {1, 0, 1}}};
  for (const Case& c : cases) {
    core::Settings s = Typical();
    s.ShowNames = c.stored;
    // Each click count gets a fresh dialog, so every run starts from the stored value.
    for (size_t clicks = 1; clicks <= c.afterEachClick.size(); ++clicks) {
      DialogFixture f;
      f.Open(s);
      for (size_t i = 0; i < clicks; ++i) QTest::mouseClick(f.dialog->showNamesBox, Qt::LeftButton);
      f.dialog->Confirm();
      core::Settings read;
      core::LoadSettings(read, f.IniFile());
      EXPECT_EQ(read.ShowNames, c.afterEachClick[clicks - 1]) << c.stored << " after " << clicks;
    }
  }
}

TEST(SettingsDialog, RepeatArrowsStepFromTheShownTrack) {
  struct Case {
    int16_t stored;
    Qt::Key key;
    const char* shown;
  } cases[] = {{5, Qt::Key_Down, "6"}, {5, Qt::Key_Up, "4"}, {0, Qt::Key_Down, "1"}, {20, Qt::Key_Up, "19"}};
  for (const Case& c : cases) {
    DialogFixture f;
    f.Open(core::Settings{1, c.stored, "", 0, 0, 10, 1});
    f.dialog->repeatTrackBox->setFocus();
    QTest::keyClick(f.dialog->repeatTrackBox, c.key);
    EXPECT_EQ(f.dialog->repeatTrackBox->currentText(), c.shown) << c.stored;
  }
}

TEST(SettingsDialog, HandEditedValuesNoControlCanHold) {
  DialogFixture f;
  // Kind 3 and rotation 7 match no choice, so no mark is selected and both music controls are
  // disabled. Distance 500 lies outside the bar's range, so the bar stays at 0 while the label
  // shows 500. Speed 0 leaves its bar at 10, and ShowNames 2 shows partly checked.
  f.Open(core::Settings{3, 0, "", 500, 7, 0, 2});
  SettingsDialog& d = *f.dialog;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(f.MarkSelected(d.musicMarks[i]));
    EXPECT_FALSE(f.MarkSelected(d.turnMarks[i]));
  }
  EXPECT_FALSE(d.repeatTrackBox->isEnabled());
  EXPECT_FALSE(d.chooseFileButton->isEnabled());
  EXPECT_EQ(d.distanceBar->value(), 0);   // the start position
  EXPECT_EQ(d.distanceValueLabel->text(), "500");
  EXPECT_EQ(d.speedBar->value(), 10);
  EXPECT_EQ(d.showNamesBox->checkState(), Qt::PartiallyChecked);
  // Confirm writes kind and rotation back as loaded, distance and speed as the bars' positions,
  // and ShowNames as 2.
  d.Confirm();
  core::Settings read;
  core::LoadSettings(read, f.IniFile());
  EXPECT_EQ(read.MusicKind, 3);       // written back unchanged
  EXPECT_EQ(read.ViewRotation, 7);
  EXPECT_EQ(read.ViewDistance, 0);    // the bars' start positions
  EXPECT_EQ(read.ViewSpeed, 10);
  EXPECT_EQ(read.ShowNames, 2);
}

TEST(SettingsDialog, ChoicesTakeEffectOnThePress) {
  DialogFixture f;
  f.Open(Typical());
  SettingsDialog& d = *f.dialog;
  struct Case {
    QWidget* pressed;
    int kind;
    bool repeat, file;
  } cases[] = {{d.musicLabels[1], 1, true, false}, {d.musicMarks[2], 2, false, true}, {d.musicLabels[0], 0, false, false}};
  for (const Case& c : cases) {
    // Choices take effect on press alone: module.settings changes and the controls enable or
    // disable before any release.
    QTest::mousePress(c.pressed, Qt::LeftButton);  // no release
    EXPECT_EQ(f.module.settings.MusicKind, c.kind);
    EXPECT_EQ(d.repeatTrackBox->isEnabled(), c.repeat);
    EXPECT_EQ(d.chooseFileButton->isEnabled(), c.file);
    QTest::mouseRelease(c.pressed, Qt::LeftButton);
  }
  // The right button chooses too; turning choice 2 disables the speed bar, and choice 0 enables it
  // again.
  QTest::mousePress(d.turnLabels[2], Qt::RightButton);
  EXPECT_EQ(f.module.settings.ViewRotation, 2);
  EXPECT_FALSE(d.speedBar->isEnabled());
  QTest::mousePress(d.turnMarks[0], Qt::LeftButton);
  EXPECT_TRUE(d.speedBar->isEnabled());
  EXPECT_TRUE(f.MarkSelected(d.turnMarks[0]));
  // The number label follows the distance bar as it moves.
  d.distanceBar->setValue(-37);
  EXPECT_EQ(d.distanceValueLabel->text(), "-37");
}

TEST(SettingsDialog, ConfirmWritesTheSevenKeysAndCancelNothing) {
  // The same file in every language: its section, keys and values are the program's own.
  for (const char* language : {core::kJapanese, core::kEnglish}) {
    DialogFixture f;
    f.language = language;
    f.Open(Typical());
    QTest::mousePress(f.dialog->musicLabels[1], Qt::LeftButton);
    f.dialog->repeatTrackBox->setEditText("");
    f.dialog->distanceBar->setValue(-160);
    f.dialog->speedBar->setValue(20);
    f.dialog->showNamesBox->setCheckState(Qt::Unchecked);
    f.dialog->Confirm();
    // The bytes are identical in both languages: Japanese section keys in code page 932 with CRLF
    // endings. The empty repeat text is stored as 0.
    EXPECT_EQ(ReadFile(f.IniFile()),
              platform::ToCodePage932("[Section]\r\nBGM区分=1\r\nBGMﾘﾋﾟｰﾄ=0\r\nBGMﾌｧｲﾙ=\r\n視点・距離=-160\r\n"
                                      "視点・回転=0\r\n視点・速さ=20\r\n惑星名=0\r\n")
                  .value())
        << language;
  }
  {
    DialogFixture f;
    // An existing file with a foreign key must survive Cancel byte for byte, even after choices
    // were pressed.
    testsupport::WriteFile(f.IniFile(), "[Section]\r\nkeep=me\r\n");
    f.Open(Typical());
    QTest::mousePress(f.dialog->musicLabels[2], Qt::LeftButton);
    f.dialog->distanceBar->setValue(50);
    f.dialog->Cancel();
    EXPECT_EQ(ReadFile(f.IniFile()), "[Section]\r\nkeep=me\r\n");
  }
}

TEST(SettingsDialog, AnOutOfRangeRepeatTextKeepsTheTrack) {
  DialogFixture f;
  f.Open(core::Settings{1, 9, "", 0, 0, 10, 1});
  // RepeatFromText gives no value for numbers beyond int16, so the stored track 9 is kept.
  f.dialog->repeatTrackBox->setEditText("99999");
  f.dialog->Confirm();
  EXPECT_EQ(f.module.settings.MusicRepeat, 9);  // out of range: kept
}

TEST(SettingsDialog, PanelsAreShadedDarkLightDark) {
  DialogFixture f;
  f.Open(Typical());
  QImage panel = f.dialog->viewPanel->grab().toImage();  // in device pixels: shaded row by row
  // The shade is computed per device-pixel row against the panel's height in device pixels, and
  // blue sits 30 above red and green.
  const double height = f.dialog->viewPanel->height() * f.dialog->devicePixelRatioF();
  int h = panel.height() - 1;
  EXPECT_EQ(QColor(panel.pixel(2, 0)), QColor(0, 0, 30));
  EXPECT_EQ(QColor(panel.pixel(2, h)), QColor(PanelShade(h, height), PanelShade(h, height), PanelShade(h, height) + 30));
  const int middle = int(std::lround(height / 2));
  EXPECT_EQ(QColor(panel.pixel(2, middle)).red(), PanelShade(middle, height));
  // PanelShade peaks at the middle (220 for 62 of 124) and falls to 0 at both edges, so the top
  // row is (0, 0, 30).
  EXPECT_GE(PanelShade(middle, height), 219);
}

TEST(SettingsDialog, ZoomsFromAndBackIntoThePointerPosition) {
  std::vector<std::pair<platform::RECT, platform::RECT>> flights;
  // Records each zoom's start and end rectangles. Opening zooms out of the pointer at (400, 300);
  // Cancel zooms back into that same point, not into the pointer's new place at (10, 700).
  platform::SetAnimationObserver([&](const platform::RECT& a, const platform::RECT& b) { flights.emplace_back(a, b); });
  QCursor::setPos(400, 300);
  QApplication::processEvents();
  DialogFixture f;
  f.Open(Typical());
  QCursor::setPos(10, 700);
  f.dialog->Cancel();
  platform::SetAnimationObserver(nullptr);
  ASSERT_EQ(flights.size(), 2u);
  // The zoom flies in device pixels.
  const int r = int(std::lround(f.dialog->devicePixelRatioF()));
  // At densities other than 1 the rectangles are in device pixels, so they are compared
  // approximately and the exact checks are skipped.
  if (r != 1) {
    EXPECT_NEAR(flights[0].first.left, 400 * f.dialog->devicePixelRatioF(), 2);
    EXPECT_NEAR(flights[0].second.right - flights[0].second.left, f.dialog->width() * f.dialog->devicePixelRatioF(), 2);
    return;
  }
  EXPECT_EQ(flights[0].first.left, 400);
  EXPECT_EQ(flights[0].first.top, 300);
  EXPECT_EQ(flights[0].first.right, 400);
  EXPECT_EQ(flights[1].second.left, 400);
  EXPECT_EQ(flights[1].second.bottom, 300);
  // At ratio 1, the opening zoom ends on the dialog's full width of 423.
  EXPECT_EQ(flights[0].second.right - flights[0].second.left, 423);
}

TEST(SettingsDialog, TheWholeDialogFitsTheScreenItOpensOn) {
  DialogFixture f;
  f.Open(Typical());
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame = f.dialog->frameGeometry();
  // The client size plus kFrameWidth and kFrameHeight, placed at the frame's corner, must lie
  // within the screen's available area.
  EXPECT_TRUE(free.contains(QRect(frame.topLeft(), f.dialog->size() + QSize(kFrameWidth, kFrameHeight))))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

TEST(SettingsDialog, TheKeyboardVisitsEveryControlInReadingOrderAndChoosesInGroups) {
  DialogFixture f;
  // With CD music, focus starts on the CD label. Each choice group is a single stop at its chosen
  // label (rotation 0 gives turnLabels[0]), and the disabled file button is skipped.
  f.Open(core::Settings{1, 0, "", 0, 0, 10, 1});
  SettingsDialog& d = *f.dialog;
  // The focus starts at the music choice and is shown there.
  EXPECT_EQ(d.focusWidget(), d.musicLabels[1]);
  const std::vector<QWidget*> order = {d.musicLabels[1], d.repeatTrackBox, d.distanceBar, d.showNamesBox, d.turnLabels[0],
                                       d.speedBar,       d.okButton,       d.cancelButton, d.pageLink};
  for (size_t i = 1; i < order.size(); ++i) {
    QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(d.focusWidget(), order[i]) << i;  // "参照" is disabled with CD music
  }
  // Walks back from the next-to-last entry down to 0, checking Backtab retraces the same stops.
  for (size_t i = order.size() - 1; i-- > 0;) {
    QTest::keyClick(d.focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(d.focusWidget(), order[i]) << i;
  }
  // The arrows choose inside a group, in the order the choices are shown (音楽CD, ＢＧＭ無し, MP3、WAV).
  QTest::keyClick(d.musicLabels[1], Qt::Key_Down);
  EXPECT_EQ(f.module.settings.MusicKind, 0);
  EXPECT_EQ(d.focusWidget(), d.musicLabels[0]);
  QTest::keyClick(d.musicLabels[0], Qt::Key_Down);
  EXPECT_EQ(f.module.settings.MusicKind, 2);
  EXPECT_TRUE(d.chooseFileButton->isEnabled());
  QTest::keyClick(d.musicLabels[2], Qt::Key_Down);
  EXPECT_EQ(f.module.settings.MusicKind, 1);  // round again
  QTest::keyClick(d.musicLabels[1], Qt::Key_Up);
  EXPECT_EQ(f.module.settings.MusicKind, 2);
  // The scroll bars follow the arrows, Page Up and Down, Home and End.
  d.distanceBar->setFocus();
  struct Step {
    Qt::Key key;
    int value;
  } steps[] = {{Qt::Key_Right, 1}, {Qt::Key_Left, 0},   {Qt::Key_PageUp, 10},
               {Qt::Key_PageDown, 0}, {Qt::Key_End, 100}, {Qt::Key_Home, -200}};
  for (const Step& s : steps) {
    QTest::keyClick(d.distanceBar, s.key);
    EXPECT_EQ(d.distanceBar->value(), s.value) << s.key;
  }
  EXPECT_EQ(d.distanceValueLabel->text(), "-200");
}

TEST(SettingsDialog, ReturnConfirmsUnlessAButtonHasTheFocusAndEscapeCancels) {
  {
    DialogFixture f;
    f.Open(Typical());
    f.dialog->distanceBar->setFocus();
    QTest::keyClick(f.dialog->distanceBar, Qt::Key_End);
    // Return on a control that is not a button confirms, so the End position of 100 is written.
    QTest::keyClick(f.dialog->distanceBar, Qt::Key_Return);  // "設定"
    EXPECT_EQ(f.dialog->result(), QDialog::Accepted);
    core::Settings read;
    core::LoadSettings(read, f.IniFile());
    EXPECT_EQ(read.ViewDistance, 100);
  }
  {
    DialogFixture f;
    f.Open(Typical());
    f.dialog->cancelButton->setFocus();
    // A focused button takes Return itself, so Cancel runs and no ini file is created.
    QTest::keyClick(f.dialog->cancelButton, Qt::Key_Return);  // the focused button
    EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(f.IniFile()));
  }
  {
    DialogFixture f;
    f.Open(Typical());
    f.dialog->repeatTrackBox->setFocus();
    // Escape cancels even from the repeat box, and no file is written.
    QTest::keyClick(f.dialog->repeatTrackBox, Qt::Key_Escape);
    EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(f.IniFile()));
  }
}
