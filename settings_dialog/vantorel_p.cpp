/*
 * Builds and runs the Qt settings dialog. BuildControls places every control at fixed device-pixel
 * positions on three shaded panels, Form_Load fills them from module_.settings, and mouse presses
 * on the marks, their labels and the link arrive through eventFilter. Choosing music, turning or a
 * file changes module_.settings at once, while Cmd_OK_Click alone writes the seven values to the
 * settings file. ShowSettingsDialog calls Form_Load before exec, and every way of closing passes
 * through done, which plays the closing zoom once.
 */
#include "settings_dialog/vantorel_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "assets/embedded_pictures.h"
#include "platform/window/debug_log.h"
#include "platform/window/files.h"
#include "platform/window/shell.h"
#include "settings_dialog/dialog_values.h"
#include "startup/zoom.h"

namespace settings_dialog {
namespace {
const char* const kDialogFont = "ＭＳ Ｐゴシック";
constexpr int kFontPixels = 13;  // 9.75 points at 96 pixels per inch
// The positions the scroll bars hold before Form_Load; a stored value outside a bar's range leaves
// the bar here.
constexpr int kDistanceStart = 0, kSpeedStart = 10;

QFont DialogFont(bool underline = false) {
  // Registers the substitute family each time a font is made, so text falls back to it where the
  // named face is not installed.
  QFont::insertSubstitution(kDialogFont, "IPAPGothic");
  QFont font(kDialogFont);
  // A pixel size rather than a point size, so the text height does not follow the system's
  // points-to-pixels setting.
  font.setPixelSize(kFontPixels);
  font.setWeight(QFont::Normal);
  font.setUnderline(underline);
  return font;
}

// The check box's values: 0 empty, 1 ticked, 2 greyed; a value it cannot show leaves it empty.
Qt::CheckState CheckStateOf(int16_t value) {
  return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}
// Inverse of CheckStateOf: the number written to the settings file for the names box.
int CheckValueOf(Qt::CheckState state) {
  return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// Places a control at its pixel position, whatever scaling Qt applies.
void Place(QWidget* w, int x, int y, int width, int height) {
  // Positions are given in device pixels; dividing by the ratio turns them into Qt's logical
  // units, e.g. at ratio 2 the 423-pixel-wide outer panel becomes 211 wide after truncation.
  qreal ratio = w->devicePixelRatioF();
  w->setGeometry(int(x / ratio), int(y / ratio), int(width / ratio), int(height / ratio));
}
}  // namespace

void ShadedPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Works in device pixels so each line covers one physical row: the painter is scaled down by the
  // ratio and the row count is the rounded device height.
  const double height = this->height() * devicePixelRatioF();
  const int rows = int(std::nearbyint(height));
  p.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
  const int width = int(this->width() * devicePixelRatioF());
  // Rows run from 0 through rows inclusive, so one row past the rounded height is drawn as well
  // and a last partial row is covered.
  for (int y = 0; y <= rows; ++y) {
    int s = PanelShade(y, height);
    // Blue is 30 above the grey level, capped at 255.
    p.setPen(QColor(s, s, std::min(255, s + 30)));
    p.drawLine(0, y, width, y);
  }
}

// No parent, so the dialog is a top-level window of its own.
Vantorel_P::Vantorel_P(startup::Vantorel_B& module) : QDialog(nullptr), module_(module) {
  setWindowTitle(kCaption);
  setWindowIcon(QIcon(assets::PicturePath("icon.png")));
  markOn_ = QPixmap(assets::PicturePath("mark_on.png"));
  markOff_ = QPixmap(assets::PicturePath("mark_off.png"));
  // Set on the dialog before any control exists, so the children made in BuildControls inherit it.
  setFont(DialogFont());
  BuildControls();
}

QLabel* Vantorel_P::MakeLabel(QWidget* parent, const QString& text, QRect g, int index) {
  auto* label = new QLabel(text, parent);
  Place(label, g.x(), g.y(), g.width(), g.height());
  label->setFont(DialogFont());
  // A non-negative index stores the label in lbl and names it lbl_<index>, so the index must be
  // below lbl's size of 11; with the default -1 the label is only returned.
  if (index >= 0) {
    label->setObjectName(QString("lbl_%1").arg(index));
    lbl[size_t(index)] = label;
  }
  return label;
}

void Vantorel_P::BuildControls() {
  // Pic_C covers the whole 423 by 411 client area that CentreOnScreen fixes the window to; the
  // other panels and the banner are its children, placed in its coordinates.
  Pic_C = new ShadedPanel(this);
  Place(Pic_C, 0, 0, 423, 411);
  Pic_2 = new ShadedPanel(Pic_C);
  Place(Pic_2, 12, 12, 400, 124);
  Display = new QLabel(Pic_C);
  Place(Display, 12, 136, 400, 75);
  Display->setPixmap(QPixmap(assets::PicturePath("banner.png")));
  Pic_3 = new ShadedPanel(Pic_C);
  Place(Pic_3, 12, 208, 400, 129);

  QPalette grey = palette();
  grey.setColor(QPalette::Button, QColor(192, 192, 192));
  // Every button gets the grey face and the dialog font; autoDefault is off so a button gaining
  // the focus does not become the one Return presses.
  auto button = [&](QWidget* parent, const QString& text, QRect g) {
    auto* b = new QPushButton(text, parent);
    Place(b, g.x(), g.y(), g.width(), g.height());
    b->setPalette(grey);
    b->setFont(DialogFont());
    b->setAutoDefault(false);
    return b;
  };
  Cmd_OK = button(Pic_C, "設定", {248, 348, 81, 21});
  Cmd_Can = button(Pic_C, "ｷｬﾝｾﾙ", {332, 348, 81, 21});
  // A plain label that eventFilter turns into a link: presses on it call lbl_URL_MouseDown.
  lbl_URL = MakeLabel(Pic_C, kDocumentationPage, {12, 380, 214, 13});
  lbl_URL->setFont(DialogFont(true));
  QPalette white = lbl_URL->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  lbl_URL->setPalette(white);

  // Music panel.
  const int markRows[3] = {44, 28, 60};  // indices 0, 1, 2: "ＢＧＭ無し" sits below "音楽CD"
  const QString musicNames[3] = {"ＢＧＭ無し", "音楽CD", "MP3、WAV"};
  // Each label is as wide as its caption and starts 16 pixels right of its mark at x 20.
  const int musicWidths[3] = {55, 43, 60};
  for (int i = 0; i < 3; ++i) {
    Img_BGM[i] = new QLabel(Pic_2);
    Place(Img_BGM[i], 20, markRows[i], 13, 13);
    lbl_BGM[i] = MakeLabel(Pic_2, musicNames[i], {36, markRows[i], musicWidths[i], 13});
  }
  BGM_Repeat = new QComboBox(Pic_2);
  // Editable, so a count can be typed as well as picked; Cmd_OK_Click parses whatever text stands
  // there.
  BGM_Repeat->setEditable(true);
  BGM_Repeat->setFont(DialogFont());
  Place(BGM_Repeat, 104, 24, 41, 21);
  MakeLabel(Pic_2, "曲目をﾘﾋﾟｰﾄ", {148, 28, 66, 13}, 2);
  Cmd_File = button(Pic_2, "参照", {104, 56, 53, 21});
  // Two text lines high with word wrap, so a long path breaks onto a second line inside its frame.
  lbl_Fname = MakeLabel(Pic_2, "", {36, 80, 353, 33});
  lbl_Fname->setFrameStyle(QFrame::Box | QFrame::Plain);
  lbl_Fname->setLineWidth(1);
  lbl_Fname->setWordWrap(true);
  lbl_Fname->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Viewpoint panel.
  MakeLabel(Pic_3, "視点の位置(太陽までの距離)", {12, 24, 162, 13}, 0);
  MakeLabel(Pic_3, "遠い", {36, 40, 25, 13}, 3);
  lbl_Pos = MakeLabel(Pic_3, "", {72, 40, 89, 13});
  lbl_Pos->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  MakeLabel(Pic_3, "近い", {168, 40, 25, 13}, 1);
  HS_Pos = new QScrollBar(Qt::Horizontal, Pic_3);
  Place(HS_Pos, 36, 56, 157, 17);
  // The distance runs from -200 to 100 and starts at kDistanceStart until Form_Load applies the
  // stored value.
  HS_Pos->setRange(-200, 100);
  HS_Pos->setValue(kDistanceStart);
  MakeLabel(Pic_3, "(-160 : 地球位置)", {64, 76, 101, 13}, 10)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  MakeLabel(Pic_3, "惑星名の表示", {16, 96, 78, 13}, 8);
  Chk_Disp = new QCheckBox(Pic_3);
  Place(Chk_Disp, 100, 96, 13, 13);
  // Tristate so the stored greyed value 2 can be shown and read back by CheckValueOf.
  Chk_Disp->setTristate(true);
  MakeLabel(Pic_3, "視点の移動", {244, 40, 65, 13}, 4);
  const QString turnNames[3] = {"左回り", "右回り", "なし"};
  const int turnWidths[3] = {36, 36, 22};
  for (int i = 0; i < 3; ++i) {
    Img_Kaiten[i] = new QLabel(Pic_3);
    // The three turning choices stand at rows 24, 40 and 56, in index order.
    Place(Img_Kaiten[i], 316, 24 + 16 * i, 13, 13);
    lbl_Kaiten[i] = MakeLabel(Pic_3, turnNames[i], {332, 24 + 16 * i, turnWidths[i], 13});
  }
  MakeLabel(Pic_3, "移動の速さ", {244, 84, 62, 13}, 5);
  HS_Fast = new QScrollBar(Qt::Horizontal, Pic_3);
  Place(HS_Fast, 316, 80, 69, 17);
  // Speed runs from 1 to 20; Form_Load and ChooseTurning disable it for turning choice 2.
  HS_Fast->setRange(1, 20);
  HS_Fast->setValue(kSpeedStart);
  MakeLabel(Pic_3, "遅い", {316, 100, 25, 13}, 6);
  MakeLabel(Pic_3, "速い", {360, 100, 25, 13}, 7);

  // Marks, choice labels and the link receive their mouse presses through eventFilter.
  for (QLabel* l : Img_BGM) l->installEventFilter(this);
  for (QLabel* l : lbl_BGM) l->installEventFilter(this);
  for (QLabel* l : Img_Kaiten) l->installEventFilter(this);
  for (QLabel* l : lbl_Kaiten) l->installEventFilter(this);
  lbl_URL->installEventFilter(this);
  // Both signals update the number beside the bar, so it follows a drag as well as clicks and
  // keys.
  connect(HS_Pos, &QScrollBar::valueChanged, this, [this](int v) { lbl_Pos->setText(QString::number(v)); });
  connect(HS_Pos, &QScrollBar::sliderMoved, this, [this](int v) { lbl_Pos->setText(QString::number(v)); });
  connect(Cmd_File, &QPushButton::clicked, this, [this] { ChooseMusicFile(); });
  connect(Cmd_OK, &QPushButton::clicked, this, [this] { Cmd_OK_Click(); });
  connect(Cmd_Can, &QPushButton::clicked, this, [this] { Cmd_Can_Click(); });
}

void Vantorel_P::CentreOnScreen() {
  // The client area is the outer panel exactly; the window with its frame is centred.
  const qreal ratio = devicePixelRatioF();
  // Fixed to the outer panel's size in logical units, so the window cannot be resized.
  setFixedSize(int(423 / ratio), int(411 / ratio));
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the size is fixed but the window is not moved.
  if (!screen) return;
  QSize device = screen->size() * ratio;
  // Centred in device pixels with fixed allowances added to the client size: on a 1920 by 1080
  // device screen left = (1920 - 429) / 2 = 745 and top = (1080 - 436) / 2 = 322, then both are
  // divided back by the ratio.
  int left = (device.width() - (423 + 6)) / 2, top = (device.height() - (411 + 25)) / 2;
  move(int(left / ratio), int(top / ratio));
}

void Vantorel_P::ShowMarks(std::array<QLabel*, 3>& marks, int selected) {
  // Only the selected mark shows the on picture; a selected value outside 0 to 2 shows every mark
  // off.
  for (int i = 0; i < 3; ++i) marks[i]->setPixmap(i == selected ? markOn_ : markOff_);
}

void Vantorel_P::Form_Load() {
  const startup::Settings& s = module_.settings;
  // Centred first, so the opening zoom below grows into the window's final rectangle.
  CentreOnScreen();
  ShowMarks(Img_BGM, s.MusicKind);
  ShowMarks(Img_Kaiten, s.ViewRotation);
  Chk_Disp->setCheckState(CheckStateOf(s.ShowNames));
  // The repeat list works only for choice 1 and the file button only for choice 2, as ChooseMusic
  // sets them later.
  BGM_Repeat->setEnabled(s.MusicKind == 1);
  Cmd_File->setEnabled(s.MusicKind == 2);
  // 21 items, the counts 0 through 20 as FormatRepeat writes them; the edit text then shows the
  // stored count, which need not be one of them.
  for (int i = 0; i <= 20; ++i) BGM_Repeat->addItem(QString::fromStdString(FormatRepeat(i)));
  BGM_Repeat->setEditText(QString::fromStdString(FormatRepeat(s.MusicRepeat)));
  lbl_Fname->setText(QString::fromStdString(s.MusicFile));
  // A stored value the bar cannot hold is not applied: the bar keeps its start position.
  if (s.ViewDistance >= HS_Pos->minimum() && s.ViewDistance <= HS_Pos->maximum()) HS_Pos->setValue(s.ViewDistance);
  // Also needed when the stored value equals the start 0, since setValue then emits no
  // valueChanged to update the label.
  lbl_Pos->setText(QString::number(s.ViewDistance));
  if (s.ViewSpeed >= HS_Fast->minimum() && s.ViewSpeed <= HS_Fast->maximum()) HS_Fast->setValue(s.ViewSpeed);
  HS_Fast->setEnabled(s.ViewRotation != 2);
  // Hot spot at (12, 10) inside the hand picture; every clickable control gets this cursor.
  QCursor hand(QPixmap(assets::PicturePath("hand.png")), 12, 10);
  for (auto* group : {&Img_BGM, &lbl_BGM, &Img_Kaiten, &lbl_Kaiten})
    for (QLabel* l : *group) l->setCursor(hand);
  for (QWidget* w : std::initializer_list<QWidget*>{BGM_Repeat, HS_Pos, HS_Fast, Cmd_OK, Cmd_Can, Cmd_File, lbl_URL})
    w->setCursor(hand);
  // The zoom grows from wherever the cursor is when the dialog loads.
  startup::RecordZoomOrigin(module_.session);
  // Asking for the id makes Qt create the native window, so ZoomOpen gets the handle of an
  // existing window before exec shows it.
  winId();
  startup::ZoomOpen(module_.session, uint32_t(winId()));
}

void Vantorel_P::ChooseMusic(int i) {
  // Both controls are disabled first, then only the one the choice uses is enabled again; choice 0
  // leaves both off.
  Cmd_File->setEnabled(false);
  BGM_Repeat->setEnabled(false);
  ShowMarks(Img_BGM, i);
  if (i == 1) BGM_Repeat->setEnabled(true);
  if (i == 2) Cmd_File->setEnabled(true);
  // Kept in module_.settings at once; only Cmd_OK_Click writes it to the file.
  module_.settings.MusicKind = int16_t(i);
}

void Vantorel_P::ChooseTurning(int i) {
  ShowMarks(Img_Kaiten, i);
  module_.settings.ViewRotation = int16_t(i);
  // Choice 2 has no turning, so no speed can be set for it.
  HS_Fast->setEnabled(i != 2);
}

void Vantorel_P::ChooseMusicFile() {
  std::string chosen = platform::GetOpenFileNameA(this, "ﾌｧｲﾙを開く", "BGMﾌｧｲﾙ (MP3 WAV)", "*.MP3 *.WAV");
  if (chosen.empty()) return;  // cancelled: nothing changes
  // Only the in-memory MusicFile changes here; the settings file is written by Cmd_OK_Click.
  module_.settings.MusicFile = chosen;
  lbl_Fname->setText(QString::fromStdString(chosen));
}

void Vantorel_P::Cmd_OK_Click() {
  using namespace startup;
  Settings& s = module_.settings;
  const std::string file = module_.SettingsFile();
  // All seven values go into the one section of the file that SettingsFile names.
  const std::string_view section = ini_keys::Section;
  auto number = [](int v) { return std::to_string(v); };
  WriteIniValue(section, ini_keys::MusicKind, number(s.MusicKind), file);
  // Text that RepeatFromText cannot read keeps the earlier count, which is then written unchanged.
  if (std::optional<int16_t> repeat = RepeatFromText(BGM_Repeat->currentText().toStdString())) s.MusicRepeat = *repeat;
  WriteIniValue(section, ini_keys::MusicRepeat, number(s.MusicRepeat), file);
  WriteIniValue(section, ini_keys::MusicFile, s.MusicFile, file);
  // Distance, speed and the names box are read from the controls at this moment, not from
  // module_.settings.
  WriteIniValue(section, ini_keys::ViewDistance, number(HS_Pos->value()), file);
  WriteIniValue(section, ini_keys::ViewRotation, number(s.ViewRotation), file);
  WriteIniValue(section, ini_keys::ViewSpeed, number(HS_Fast->value()), file);
  WriteIniValue(section, ini_keys::ShowNames, number(CheckValueOf(Chk_Disp->checkState())), file);
  // accept() runs done, which plays the closing zoom.
  accept();
}

void Vantorel_P::Cmd_Can_Click() {
  // reject() also goes through done, so cancelling zooms closed without writing anything.
  reject();
}

void Vantorel_P::lbl_URL_MouseDown() {
  // The wait cursor is held only while the page is handed to the shell; a failure is only logged
  // and the dialog stays as it is.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string page = platform::JoinProgramPath(module_.ProgramFolder(), kDocumentationPage);
  if (!platform::ShellExecuteOpen(page)) platform::DebugSkip("settings dialog", "the page could not be opened");
  QApplication::restoreOverrideCursor();
}

bool Vantorel_P::eventFilter(QObject* watched, QEvent* e) {
  // Only presses are taken; every other event goes on to the default handling.
  if (e->type() != QEvent::MouseButtonPress) return QDialog::eventFilter(watched, e);
  for (int i = 0; i < 3; ++i) {
    if (watched == Img_BGM[i] || watched == lbl_BGM[i]) {
      ChooseMusic(i);
      // Returning true consumes the press so the label handles it no further.
      return true;
    }
    if (watched == Img_Kaiten[i] || watched == lbl_Kaiten[i]) {
      ChooseTurning(i);
      return true;
    }
  }
  if (watched == lbl_URL) {
    lbl_URL_MouseDown();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void Vantorel_P::done(int result) {
  // Every closing shrinks the window back into the point it grew from.
  if (!zoomedClosed_) {
    // Set before zooming, so a second call to done does not animate again.
    zoomedClosed_ = true;
    startup::ZoomClose(module_.session, uint32_t(winId()));
  }
  QDialog::done(result);
}

void Vantorel_P::closeEvent(QCloseEvent* e) {
  // QDialog's handling of the close box rejects the dialog, which reaches done and its zoom.
  QDialog::closeEvent(e);
}

void ShowSettingsDialog(startup::Vantorel_B& module) {
  // A stack object: exec blocks until the dialog closes, and the dialog is destroyed on return.
  Vantorel_P dialog(module);
  // Form_Load must run before exec, since it fills the controls and plays the opening zoom.
  dialog.Form_Load();
  dialog.exec();
}
}  // namespace settings_dialog
