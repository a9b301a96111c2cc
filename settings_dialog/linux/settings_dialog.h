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

#include "core/captions.h"
#include "core/translations.h"
#include "core/process_state.h"
#include "settings_dialog/dialog_layout.h"
#include "settings_dialog/dialog_model.h"

namespace settings_dialog {

// A panel painted with the dialog's vertical shading under its controls.
class ShadedPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A check box that can show a stored greyed state but that a click only ticks or clears;
// a dotted frame shows when it has the keyboard's focus (the box alone has no text to frame).
class TwoStateCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override;
  void paintEvent(QPaintEvent* e) override;
};

// A label that the keyboard can reach (a choice of a group, the link), framed while it has
// the focus.
class FocusLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A scroll bar that takes the keyboard's focus (arrows, Page Up/Down, Home, End), framed
// while it has it.
class FocusScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class SettingsDialog : public QDialog {
 public:
  static constexpr const char* kCaption = core::kDialogCaption;
  static constexpr const char* kDocumentationPage = "Tessarin.html";

  // In the language given, "ja" or one the program carries a translation of.
  SettingsDialog(core::ProcessState& state, const std::string& language);
  // The language the user's settings choose: Japanese where no font can show Japanese is
  // English (rather than boxes).
  static std::string UsersLanguage();

  void Load();
  void ChooseMusicFile();
  void Confirm();
  void Cancel();
  void ChooseMusic(int i);     // musicMarks / musicLabels pressed
  void ChooseTurning(int i);   // turnMarks / turnLabels pressed
  void OpenDocumentationPage();
  // The scale the layout is drawn at: 1 unless the screen is too small for the dialog.
  double LayoutScale() const { return scale_; }

  // Controls.
  ShadedPanel *outerPanel, *musicPanel, *viewPanel;
  QLabel* banner;
  std::array<QLabel*, 3> musicMarks, musicLabels, turnMarks, turnLabels;
  QComboBox* repeatTrackBox;
  QPushButton *chooseFileButton, *okButton, *cancelButton;
  QLabel *musicFileLabel, *distanceValueLabel, *pageLink, *pageMessage;
  QScrollBar *distanceBar, *speedBar;
  QCheckBox* showNamesBox;
  // The fixed captions that belong to one control or show a hint (kFixedCaptions' order).
  std::array<QLabel*, kFixedCaptions.size()> fixedCaptions;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int result) override;
  void showEvent(QShowEvent* e) override;

 private:
  void BuildControls();
  void OrderKeyboardStops();
  void ShowMarks(std::array<QLabel*, 3>& marks, std::array<QLabel*, 3>& labels, const std::array<int, 3>& topDown,
                 int selected);
  bool StepChoice(QObject* watched, int step);
  void Place(QWidget* w, const LayoutRect& place);
  void ShowMusicFile(const std::string& path);
  QLabel* MakeLabel(QWidget* parent, const QString& text, const LayoutRect& place);
  QString Text(const char* japanese) const { return QString::fromStdString(texts_(japanese)); }
  void WidenToText(QWidget* w, int margin, bool centred);
  void CentreOnScreen();

  core::ProcessState& state_;
  core::UiTexts texts_;
  DialogModel model_;
  double scale_ = 1;
  QPixmap markOn_, markOff_;
  bool zoomedClosed_ = false;
};

// Shows the dialog modal and returns when it has closed.
void ShowSettingsDialog(core::ProcessState& state);
}  // namespace settings_dialog
