// The settings dialog with its real widgets, in-process.
#include <gtest/gtest.h>

#include <QCursor>
#include <QTest>

#include "platform/window/codepage.h"
#include "platform/window/zoom_animation.h"
#include "settings_dialog/dialog_values.h"
#include "settings_dialog/vantorel_p.h"
#include "tests/support/temp_dir.h"

using namespace settings_dialog;
using testsupport::ReadFile;

namespace {
struct DialogFixture {
  testsupport::TempDir dir;
  startup::Vantorel_B module{dir.path(), "/c"};
  std::unique_ptr<Vantorel_P> dialog;
  void Open(const startup::Settings& s) {
    module.settings = s;
    dialog = std::make_unique<Vantorel_P>(module);
    dialog->Form_Load();
    dialog->show();
    QApplication::processEvents();
  }
  bool MarkSelected(QLabel* mark) const {
    return mark->pixmap().toImage() == QPixmap(":/pictures/mark_on.png").toImage();
  }
  std::string IniFile() const { return dir / "Tessarin.ini"; }
};

startup::Settings Typical() {
  return startup::Settings{0, 0, "", 0, 0, 10, 1};
}
}  // namespace

TEST(SettingsDialog, ControlsSitWhereTheLayoutPutsThem) {
  DialogFixture f;
  f.Open(Typical());
  Vantorel_P& d = *f.dialog;
  EXPECT_EQ(d.windowTitle(), "Tessarinの設定");
  EXPECT_EQ(d.size(), QSize(423, 411));
  struct Place {
    QWidget* w;
    QRect r;
  } places[] = {
      {d.Pic_2, {12, 12, 400, 124}},   {d.Display, {12, 136, 400, 75}}, {d.Pic_3, {12, 208, 400, 129}},
      {d.Cmd_OK, {248, 348, 81, 21}},  {d.Cmd_Can, {332, 348, 81, 21}}, {d.lbl_URL, {12, 380, 214, 13}},
      {d.Img_BGM[1], {20, 28, 13, 13}}, {d.lbl_BGM[0], {36, 44, 55, 13}}, {d.BGM_Repeat, {104, 24, 41, 21}},
      {d.Cmd_File, {104, 56, 53, 21}}, {d.lbl_Fname, {36, 80, 353, 33}}, {d.HS_Pos, {36, 56, 157, 17}},
      {d.lbl_Pos, {72, 40, 89, 13}},   {d.Chk_Disp, {100, 96, 13, 13}}, {d.Img_Kaiten[2], {316, 56, 13, 13}},
      {d.HS_Fast, {316, 80, 69, 17}},  {d.lbl[10], {64, 76, 101, 13}},  {d.lbl[7], {360, 100, 25, 13}},
  };
  for (const Place& p : places) EXPECT_EQ(p.w->geometry(), p.r) << p.w->objectName().toStdString();
  EXPECT_EQ(d.Cmd_OK->text(), "設定");
  EXPECT_EQ(d.Cmd_Can->text(), "ｷｬﾝｾﾙ");
  EXPECT_EQ(d.Cmd_OK->palette().color(QPalette::Button), QColor(192, 192, 192));
  EXPECT_TRUE(d.lbl_URL->font().underline());
  EXPECT_EQ(d.lbl_BGM[0]->font().family(), "ＭＳ Ｐゴシック");
  EXPECT_EQ(d.Img_BGM[0]->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(d.Img_BGM[0]->cursor().hotSpot(), QPoint(12, 10));
  EXPECT_NE(d.Chk_Disp->cursor().shape(), Qt::BitmapCursor);
}

TEST(SettingsDialog, LoadsTheSettingsIntoItsControls) {
  DialogFixture f;
  f.Open(startup::Settings{1, 7, "/music/a.mp3", -160, 1, 15, 0});
  Vantorel_P& d = *f.dialog;
  EXPECT_TRUE(f.MarkSelected(d.Img_BGM[1]));
  EXPECT_FALSE(f.MarkSelected(d.Img_BGM[0]));
  EXPECT_TRUE(f.MarkSelected(d.Img_Kaiten[1]));
  EXPECT_TRUE(d.BGM_Repeat->isEnabled());
  EXPECT_FALSE(d.Cmd_File->isEnabled());
  EXPECT_EQ(d.BGM_Repeat->currentText(), "7");
  EXPECT_EQ(d.BGM_Repeat->count(), 21);
  EXPECT_EQ(d.BGM_Repeat->itemText(0), "");
  EXPECT_EQ(d.BGM_Repeat->itemText(20), "20");
  EXPECT_EQ(d.lbl_Fname->text(), "/music/a.mp3");
  EXPECT_EQ(d.HS_Pos->value(), -160);
  EXPECT_EQ(d.lbl_Pos->text(), "-160");
  EXPECT_EQ(d.HS_Fast->value(), 15);
  EXPECT_EQ(d.Chk_Disp->checkState(), Qt::Unchecked);
  DialogFixture ticked;
  ticked.Open(Typical());
  EXPECT_EQ(ticked.dialog->Chk_Disp->checkState(), Qt::Checked);
}

TEST(SettingsDialog, HandEditedValuesNoControlCanHold) {
  DialogFixture f;
  f.Open(startup::Settings{3, 0, "", 500, 7, 0, 2});
  Vantorel_P& d = *f.dialog;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(f.MarkSelected(d.Img_BGM[i]));
    EXPECT_FALSE(f.MarkSelected(d.Img_Kaiten[i]));
  }
  EXPECT_FALSE(d.BGM_Repeat->isEnabled());
  EXPECT_FALSE(d.Cmd_File->isEnabled());
  EXPECT_EQ(d.HS_Pos->value(), 0);   // the start position
  EXPECT_EQ(d.lbl_Pos->text(), "500");
  EXPECT_EQ(d.HS_Fast->value(), 10);
  EXPECT_EQ(d.Chk_Disp->checkState(), Qt::PartiallyChecked);
  d.Cmd_OK_Click();
  startup::Settings read;
  startup::LoadSettings(read, f.IniFile());
  EXPECT_EQ(read.MusicKind, 3);       // written back unchanged
  EXPECT_EQ(read.ViewRotation, 7);
  EXPECT_EQ(read.ViewDistance, 0);    // the bars' start positions
  EXPECT_EQ(read.ViewSpeed, 10);
  EXPECT_EQ(read.ShowNames, 2);
}

TEST(SettingsDialog, ChoicesTakeEffectOnThePress) {
  DialogFixture f;
  f.Open(Typical());
  Vantorel_P& d = *f.dialog;
  struct Case {
    QWidget* pressed;
    int kind;
    bool repeat, file;
  } cases[] = {{d.lbl_BGM[1], 1, true, false}, {d.Img_BGM[2], 2, false, true}, {d.lbl_BGM[0], 0, false, false}};
  for (const Case& c : cases) {
    QTest::mousePress(c.pressed, Qt::LeftButton);  // no release
    EXPECT_EQ(f.module.settings.MusicKind, c.kind);
    EXPECT_EQ(d.BGM_Repeat->isEnabled(), c.repeat);
    EXPECT_EQ(d.Cmd_File->isEnabled(), c.file);
    QTest::mouseRelease(c.pressed, Qt::LeftButton);
  }
  QTest::mousePress(d.lbl_Kaiten[2], Qt::RightButton);
  EXPECT_EQ(f.module.settings.ViewRotation, 2);
  EXPECT_FALSE(d.HS_Fast->isEnabled());
  QTest::mousePress(d.Img_Kaiten[0], Qt::LeftButton);
  EXPECT_TRUE(d.HS_Fast->isEnabled());
  EXPECT_TRUE(f.MarkSelected(d.Img_Kaiten[0]));
  d.HS_Pos->setValue(-37);
  EXPECT_EQ(d.lbl_Pos->text(), "-37");
}

TEST(SettingsDialog, ConfirmWritesTheSevenKeysAndCancelNothing) {
  {
    DialogFixture f;
    f.Open(Typical());
    QTest::mousePress(f.dialog->lbl_BGM[1], Qt::LeftButton);
    f.dialog->BGM_Repeat->setEditText("");
    f.dialog->HS_Pos->setValue(-160);
    f.dialog->HS_Fast->setValue(20);
    f.dialog->Chk_Disp->setCheckState(Qt::Unchecked);
    f.dialog->Cmd_OK_Click();
    EXPECT_EQ(ReadFile(f.IniFile()),
              platform::ToCodePage932("[Section]\r\nBGM区分=1\r\nBGMﾘﾋﾟｰﾄ=0\r\nBGMﾌｧｲﾙ=\r\n視点・距離=-160\r\n"
                                      "視点・回転=0\r\n視点・速さ=20\r\n惑星名=0\r\n")
                  .value());
  }
  {
    DialogFixture f;
    testsupport::WriteFile(f.IniFile(), "[Section]\r\nkeep=me\r\n");
    f.Open(Typical());
    QTest::mousePress(f.dialog->lbl_BGM[2], Qt::LeftButton);
    f.dialog->HS_Pos->setValue(50);
    f.dialog->Cmd_Can_Click();
    EXPECT_EQ(ReadFile(f.IniFile()), "[Section]\r\nkeep=me\r\n");
  }
}

TEST(SettingsDialog, RepeatTextsOnConfirm) {
  struct Case {
    const char* text;
    std::optional<int16_t> value;
  } cases[] = {{"abc", 0}, {"2.5", 2}, {"3.5", 4}, {"-3", -3}, {"12", 12}, {"", 0}, {" 5 ", 5}, {"40000", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(RepeatFromText(c.text), c.value) << c.text;
  EXPECT_EQ(FormatRepeat(0), "");
  EXPECT_EQ(FormatRepeat(-4), "-4");
  DialogFixture f;
  f.Open(startup::Settings{1, 9, "", 0, 0, 10, 1});
  f.dialog->BGM_Repeat->setEditText("99999");
  f.dialog->Cmd_OK_Click();
  EXPECT_EQ(f.module.settings.MusicRepeat, 9);  // out of range: kept
}

TEST(SettingsDialog, PanelsAreShadedDarkLightDark) {
  EXPECT_EQ(PanelShade(0, 124), 0);
  EXPECT_EQ(PanelShade(124, 124), 0);
  EXPECT_EQ(PanelShade(62, 124), 220);
  DialogFixture f;
  f.Open(Typical());
  QImage panel = f.dialog->Pic_3->grab().toImage();
  int h = panel.height() - 1;
  EXPECT_EQ(QColor(panel.pixel(2, 0)), QColor(0, 0, 30));
  EXPECT_EQ(QColor(panel.pixel(2, h)), QColor(PanelShade(h, 129), PanelShade(h, 129), PanelShade(h, 129) + 30));
  EXPECT_EQ(QColor(panel.pixel(2, 64)), QColor(220, 220, 250));
}

TEST(SettingsDialog, ZoomsFromAndBackIntoThePointerPosition) {
  std::vector<std::pair<platform::RECT, platform::RECT>> flights;
  platform::SetAnimationObserver([&](const platform::RECT& a, const platform::RECT& b) { flights.emplace_back(a, b); });
  QCursor::setPos(400, 300);
  QApplication::processEvents();
  DialogFixture f;
  f.Open(Typical());
  QCursor::setPos(10, 700);
  f.dialog->Cmd_Can_Click();
  platform::SetAnimationObserver(nullptr);
  ASSERT_EQ(flights.size(), 2u);
  EXPECT_EQ(flights[0].first.left, 400);
  EXPECT_EQ(flights[0].first.top, 300);
  EXPECT_EQ(flights[0].first.right, 400);
  EXPECT_EQ(flights[1].second.left, 400);
  EXPECT_EQ(flights[1].second.bottom, 300);
  EXPECT_EQ(flights[0].second.right - flights[0].second.left, 423);
}
