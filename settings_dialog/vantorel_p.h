// The settings dialog "Tessarinの設定": the seven settings on two shaded panels, written
// to the settings file by "設定", left untouched by "ｷｬﾝｾﾙ" and the close box.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <array>

#include "startup/vantorel_b.h"

namespace settings_dialog {

// A panel painted with the dialog's vertical shading under its controls.
class ShadedPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override;
};

class Vantorel_P : public QDialog {
 public:
  static constexpr const char* kCaption = "Tessarinの設定";
  static constexpr const char* kDocumentationPage = "Tessarin.html";

  explicit Vantorel_P(startup::Vantorel_B& module);

  void Form_Load();
  void ChooseMusicFile();
  void Cmd_OK_Click();
  void Cmd_Can_Click();
  void ChooseMusic(int i);     // Img_BGM / lbl_BGM pressed
  void ChooseTurning(int i);   // Img_Kaiten / lbl_Kaiten pressed
  void lbl_URL_MouseDown();

  // Controls, by their names.
  ShadedPanel *Pic_C, *Pic_2, *Pic_3;
  QLabel* Display;
  std::array<QLabel*, 3> Img_BGM, lbl_BGM, Img_Kaiten, lbl_Kaiten;
  QComboBox* BGM_Repeat;
  QPushButton *Cmd_File, *Cmd_OK, *Cmd_Can;
  QLabel *lbl_Fname, *lbl_Pos, *lbl_URL;
  QScrollBar *HS_Pos, *HS_Fast;
  QCheckBox* Chk_Disp;
  std::array<QLabel*, 11> lbl{};

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void done(int result) override;

 private:
  void BuildControls();
  void ShowMarks(std::array<QLabel*, 3>& marks, int selected);
  QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry, int index = -1);
  void CentreOnScreen();

  startup::Vantorel_B& module_;
  QPixmap markOn_, markOff_;
  bool zoomedClosed_ = false;
};

// Shows the dialog modal and returns when it has closed.
void ShowSettingsDialog(startup::Vantorel_B& module);
}  // namespace settings_dialog
