#include "settings_dialog/linux/settings_dialog.h"

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "assets/embedded_pictures.h"
#include "platform/desktop/shell.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/ui_languages.h"
#include "platform/x11/x11_windows.h"
#include "settings_dialog/dialog_layout.h"
#include "settings_dialog/dialog_values.h"
#include "settings_dialog/zoom.h"

namespace settings_dialog {
namespace {
// With IPAPGothic standing in for the named face, every caption fits the width its label
// has, and the link's underline falls inside its 13 rows.
QFont DialogFont(double scale, bool underline = false) {
  QFont::insertSubstitution(kDialogFontFace, "IPAPGothic");
  QFont font(kDialogFontFace);
  font.setPixelSize(FontPixels(scale));
  font.setWeight(QFont::Normal);
  font.setUnderline(underline);
  return font;
}

Qt::CheckState CheckStateOf(NamesBox box) {
  return box == NamesBox::Ticked ? Qt::Checked : box == NamesBox::Greyed ? Qt::PartiallyChecked : Qt::Unchecked;
}
NamesBox NamesBoxOf(Qt::CheckState state) {
  return state == Qt::Checked ? NamesBox::Ticked : state == Qt::PartiallyChecked ? NamesBox::Greyed : NamesBox::Empty;
}

// A path as the two-line file box shows it: whole when it fits one line; otherwise the
// folder on the first line and the file name on the second, each shortened in the middle
// when it is still too wide, so the name is always seen.
QString TwoLinePath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf('/');
  const QString folder = path.left(slash + 1), name = path.mid(slash + 1);
  return metrics.elidedText(folder, Qt::ElideMiddle, width) + "\n" + metrics.elidedText(name, Qt::ElideMiddle, width);
}

// A picture the program carries, decoded by Qt.
QPixmap Stored(std::string_view name) {
  const assets::StoredBytes bytes = assets::Picture(name);
  QPixmap pixmap;
  pixmap.loadFromData(bytes.data(), uint(bytes.size()));
  return pixmap;
}

// A dotted frame just inside a control: where the keyboard's focus is.
void DrawFocusFrame(QWidget* w) {
  QPainter p(w);
  QPen pen(Qt::black, 1, Qt::DotLine);
  p.setPen(pen);
  p.drawRect(w->rect().adjusted(0, 0, -1, -1));
}

// The screen the dialog opens on: the primary one, where it is centred.
double ScaleForScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 1;
  const QRect free = screen->availableGeometry();
  return FitScale(free.width(), free.height());
}
}  // namespace

// Places a control at its position in the layout. The layout's pixels are logical pixels:
// on a screen of higher density every control, text and picture grows together; on a
// screen too small for that, all of them shrink together so the whole dialog is seen.
void SettingsDialog::Place(QWidget* w, const LayoutRect& place) {
  const LayoutRect r = Scaled(place, scale_);
  w->setGeometry(r.x, r.y, r.width, r.height);
}

void TwoStateCheckBox::paintEvent(QPaintEvent* e) {
  QCheckBox::paintEvent(e);
  if (hasFocus()) DrawFocusFrame(this);
}

void FocusLabel::paintEvent(QPaintEvent* e) {
  QLabel::paintEvent(e);
  if (hasFocus()) DrawFocusFrame(this);
}

void FocusScrollBar::paintEvent(QPaintEvent* e) {
  QScrollBar::paintEvent(e);
  if (hasFocus()) DrawFocusFrame(this);
}

void TwoStateCheckBox::nextCheckState() {
  // A click ticks an empty or greyed box and clears a ticked one: greyed is never chosen.
  setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ShadedPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double height = this->height() * devicePixelRatioF();
  const int rows = int(std::nearbyint(height));
  p.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
  const int width = int(this->width() * devicePixelRatioF());
  for (int y = 0; y <= rows; ++y) {
    int s = PanelShade(y, height);
    p.setPen(QColor(s, s, std::min(255, s + 30)));
    p.drawLine(0, y, width, y);
  }
}

std::string SettingsDialog::UsersLanguage() {
  const std::string language = core::ChooseLanguage(platform::UserInterfaceLanguages(), core::CarriedLanguages());
  if (language == core::kJapanese && QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
    platform::DebugSkip("settings dialog", "no font shows Japanese: the texts are shown in English");
    return core::kEnglish;
  }
  return language;
}

SettingsDialog::SettingsDialog(core::ProcessState& state, const std::string& language)
    : QDialog(nullptr), state_(state), texts_(language), model_(state), scale_(ScaleForScreen()) {
  setWindowTitle(Text(kCaption));
  if (language == core::kJapanese) platform::UseQtTextsInJapanese();
  setWindowIcon(QIcon(Stored("icon.png")));
  markOn_ = Stored("mark_on.png");
  markOff_ = Stored("mark_off.png");
  setFont(DialogFont(scale_));
  BuildControls();
  OrderKeyboardStops();
}

QLabel* SettingsDialog::MakeLabel(QWidget* parent, const QString& text, const LayoutRect& place) {
  auto* label = new FocusLabel(text, parent);
  label->setFocusPolicy(Qt::NoFocus);
  Place(label, place);
  label->setFont(DialogFont(scale_));
  WidenToText(label, 1, false);
  return label;
}

// The layout's boxes are made for the Japanese texts; a translation that is wider gets a box
// as wide as it needs (from the same left edge, or the same centre), and the Japanese dialog
// stays as it is to the pixel.
void SettingsDialog::WidenToText(QWidget* w, int margin, bool centred) {
  if (texts_.language() == core::kJapanese) return;
  const auto* label = qobject_cast<QLabel*>(w);
  const auto* button = qobject_cast<QPushButton*>(w);
  const QString text = label ? label->text() : button ? button->text() : QString();
  const int needed = QFontMetrics(w->font()).horizontalAdvance(text) + int(std::ceil(margin * scale_));
  if (needed <= w->width()) return;
  QRect r = w->geometry();
  if (centred) r.moveLeft(r.left() - (needed - r.width()) / 2);
  r.setWidth(needed);
  w->setGeometry(r);
}

void SettingsDialog::BuildControls() {
  outerPanel = new ShadedPanel(this);
  Place(outerPanel, kDialogArea);
  musicPanel = new ShadedPanel(outerPanel);
  Place(musicPanel, kMusicPanel);
  banner = new QLabel(outerPanel);
  Place(banner, kBanner);
  banner->setPixmap(Stored("banner.png"));
  banner->setScaledContents(true);
  viewPanel = new ShadedPanel(outerPanel);
  Place(viewPanel, kViewPanel);

  QPalette grey = palette();
  grey.setColor(QPalette::Button, QColor(192, 192, 192));
  auto button = [&](QWidget* parent, const char* text, const LayoutRect& place) {
    auto* b = new QPushButton(Text(text), parent);
    Place(b, place);
    b->setPalette(grey);
    b->setFont(DialogFont(scale_));
    WidenToText(b, 12, false);
    b->setAutoDefault(true);  // Return presses the button that has the focus
    return b;
  };
  okButton = button(outerPanel, kConfirmCaption, kConfirmButton);
  okButton->setDefault(true);  // ... and "設定" when no button has it
  cancelButton = button(outerPanel, kCancelCaption, kCancelButton);
  pageLink = MakeLabel(outerPanel, kDocumentationPage, kPageLink);
  pageLink->setFont(DialogFont(scale_, true));
  pageLink->setFocusPolicy(Qt::StrongFocus);
  QPalette white = pageLink->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  pageLink->setPalette(white);
  pageMessage = MakeLabel(outerPanel, "", kPageMessage);
  pageMessage->setPalette(white);

  // Music panel.
  for (size_t i = 0; i < 3; ++i) {
    musicMarks[i] = new QLabel(musicPanel);
    Place(musicMarks[i], kMusicMarks[i]);
    musicMarks[i]->setScaledContents(true);
    musicLabels[i] = MakeLabel(musicPanel, Text(kMusicCaptions[i]), kMusicLabels[i]);
  }
  repeatTrackBox = new QComboBox(musicPanel);
  repeatTrackBox->setEditable(true);
  repeatTrackBox->setInsertPolicy(QComboBox::NoInsert);  // Return confirms the dialog, it adds no item
  repeatTrackBox->setFont(DialogFont(scale_));
  Place(repeatTrackBox, kRepeatBox);
  chooseFileButton = button(musicPanel, kChooseFileCaption, kChooseFileButton);
  musicFileLabel = MakeLabel(musicPanel, "", kMusicFileBox);
  musicFileLabel->setFrameStyle(QFrame::Box | QFrame::Plain);
  musicFileLabel->setLineWidth(1);
  musicFileLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Viewpoint panel.
  distanceValueLabel = MakeLabel(viewPanel, "", kDistanceValue);
  distanceValueLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  distanceBar = new FocusScrollBar(Qt::Horizontal, viewPanel);
  Place(distanceBar, kDistanceBar);
  distanceBar->setRange(DialogModel::kDistanceMin, DialogModel::kDistanceMax);
  distanceBar->setPageStep(10);
  distanceBar->setValue(DialogModel::kDistanceStart);
  showNamesBox = new TwoStateCheckBox(viewPanel);
  Place(showNamesBox, kNamesBox);
  for (size_t i = 0; i < 3; ++i) {
    turnMarks[i] = new QLabel(viewPanel);
    Place(turnMarks[i], kTurnMarks[i]);
    turnMarks[i]->setScaledContents(true);
    turnLabels[i] = MakeLabel(viewPanel, Text(kTurnCaptions[i]), kTurnLabels[i]);
  }
  speedBar = new FocusScrollBar(Qt::Horizontal, viewPanel);
  Place(speedBar, kSpeedBar);
  speedBar->setRange(DialogModel::kSpeedMin, DialogModel::kSpeedMax);
  speedBar->setPageStep(5);
  speedBar->setValue(DialogModel::kSpeedStart);
  for (size_t i = 0; i < kFixedCaptions.size(); ++i) {
    const FixedCaption& c = kFixedCaptions[i];
    QWidget* panel = c.panel == Panel::Music ? musicPanel : viewPanel;
    if (c.centred) {
      fixedCaptions[i] = new FocusLabel(Text(c.text), panel);
      fixedCaptions[i]->setFocusPolicy(Qt::NoFocus);
      Place(fixedCaptions[i], c.place);
      fixedCaptions[i]->setFont(DialogFont(scale_));
      fixedCaptions[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      WidenToText(fixedCaptions[i], 1, true);
    } else {
      fixedCaptions[i] = MakeLabel(panel, Text(c.text), c.place);
    }
  }

  for (QScrollBar* bar : {distanceBar, speedBar}) {
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setInvertedControls(false);  // as a slider: Right and Page Up go towards the right end
  }
  showNamesBox->setFocusPolicy(Qt::StrongFocus);
  for (QLabel* l : musicMarks) l->installEventFilter(this);
  for (QLabel* l : musicLabels) l->installEventFilter(this);
  for (QLabel* l : turnMarks) l->installEventFilter(this);
  for (QLabel* l : turnLabels) l->installEventFilter(this);
  pageLink->installEventFilter(this);
  connect(distanceBar, &QScrollBar::valueChanged, this, [this](int v) { distanceValueLabel->setText(QString::number(v)); });
  connect(distanceBar, &QScrollBar::sliderMoved, this, [this](int v) { distanceValueLabel->setText(QString::number(v)); });
  connect(chooseFileButton, &QPushButton::clicked, this, [this] { ChooseMusicFile(); });
  connect(okButton, &QPushButton::clicked, this, [this] { Confirm(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
}

// The keyboard visits the controls in reading order (dialog_layout.h); of a group of
// choices only the chosen label is a stop (ShowMarks keeps that so).
void SettingsDialog::OrderKeyboardStops() {
  std::vector<QWidget*> chain;
  for (Stop stop : kTabOrder) {
    switch (stop) {
      case Stop::MusicChoice:
        for (int i : kMusicChoicesTopDown) chain.push_back(musicLabels[size_t(i)]);
        break;
      case Stop::TurnChoice:
        for (int i : kTurnChoicesTopDown) chain.push_back(turnLabels[size_t(i)]);
        break;
      case Stop::RepeatBox: chain.push_back(repeatTrackBox); break;
      case Stop::ChooseFile: chain.push_back(chooseFileButton); break;
      case Stop::DistanceBar: chain.push_back(distanceBar); break;
      case Stop::NamesBox: chain.push_back(showNamesBox); break;
      case Stop::SpeedBar: chain.push_back(speedBar); break;
      case Stop::Confirm: chain.push_back(okButton); break;
      case Stop::Cancel: chain.push_back(cancelButton); break;
      case Stop::Link: chain.push_back(pageLink); break;
    }
  }
  for (size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

void SettingsDialog::CentreOnScreen() {
  // The client area is the outer panel exactly; the window with its frame is centred.
  const LayoutRect area = Scaled(kDialogArea, scale_);
  setFixedSize(area.width, area.height);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  move(free.x() + std::max(0, (free.width() - (area.width + kFrameWidth)) / 2),
       free.y() + std::max(0, (free.height() - (area.height + kFrameHeight)) / 2));
}

void SettingsDialog::ShowMarks(std::array<QLabel*, 3>& marks, std::array<QLabel*, 3>& labels,
                               const std::array<int, 3>& topDown, int selected) {
  const bool focused = std::any_of(labels.begin(), labels.end(), [this](QLabel* l) { return focusWidget() == l; });
  for (int i = 0; i < 3; ++i) {
    marks[size_t(i)]->setPixmap(i == selected ? markOn_ : markOff_);
    // The group is one keyboard stop.
    const bool stop = i == KeyboardStopOf(topDown, selected);
    labels[size_t(i)]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::NoFocus);
    if (stop && focused) labels[size_t(i)]->setFocus(Qt::OtherFocusReason);
  }
}

// The arrows move inside a group of choices, choosing as they go (as radio buttons do).
bool SettingsDialog::StepChoice(QObject* watched, int step) {
  for (int i = 0; i < 3; ++i) {
    if (watched == musicLabels[size_t(i)]) {
      ChooseMusic(NextChoice(kMusicChoicesTopDown, state_.settings.MusicKind, step));
      return true;
    }
    if (watched == turnLabels[size_t(i)]) {
      ChooseTurning(NextChoice(kTurnChoicesTopDown, state_.settings.ViewRotation, step));
      return true;
    }
  }
  return false;
}

void SettingsDialog::Load() {
  const LoadedControls c = model_.Load();
  CentreOnScreen();
  ShowMarks(musicMarks, musicLabels, kMusicChoicesTopDown, c.musicChoice);
  ShowMarks(turnMarks, turnLabels, kTurnChoicesTopDown, c.turnChoice);
  showNamesBox->setCheckState(CheckStateOf(c.names));
  repeatTrackBox->setEnabled(c.repeatEnabled);
  chooseFileButton->setEnabled(c.fileEnabled);
  for (const std::string& item : c.repeatItems) repeatTrackBox->addItem(QString::fromStdString(item));
  // The arrows step from the shown track: the list's current item is the loaded one.
  const QString repeat = QString::fromStdString(c.repeatText);
  if (int index = repeatTrackBox->findText(repeat); index >= 0) repeatTrackBox->setCurrentIndex(index);
  repeatTrackBox->setEditText(repeat);
  ShowMusicFile(c.musicFile);
  if (c.distance) distanceBar->setValue(*c.distance);
  distanceValueLabel->setText(QString::fromStdString(c.distanceShown));
  if (c.speed) speedBar->setValue(*c.speed);
  speedBar->setEnabled(c.speedEnabled);
  QCursor hand(Stored("hand.png"), 12, 10);
  for (auto* group : {&musicMarks, &musicLabels, &turnMarks, &turnLabels})
    for (QLabel* l : *group) l->setCursor(hand);
  for (QWidget* w : std::initializer_list<QWidget*>{repeatTrackBox, distanceBar, speedBar, okButton, cancelButton, chooseFileButton, pageLink})
    w->setCursor(hand);
  // The keyboard starts at the first stop, and its focus shows from the start.
  musicLabels[size_t(KeyboardStopOf(kMusicChoicesTopDown, c.musicChoice))]->setFocus(Qt::TabFocusReason);
  settings_dialog::RecordZoomOrigin(state_.session);
  winId();
  settings_dialog::ZoomOpen(state_.session, uint32_t(winId()));
}

void SettingsDialog::ShowMusicFile(const std::string& path) {
  const QFontMetrics metrics = musicFileLabel->fontMetrics();
  const int width = musicFileLabel->contentsRect().width() - 2;
  musicFileLabel->setToolTip(QString::fromStdString(path));
  musicFileLabel->setText(TwoLinePath(QString::fromStdString(path), metrics, width));
}

void SettingsDialog::ChooseMusic(int i) {
  const Enabled e = model_.ChooseMusic(i);
  chooseFileButton->setEnabled(e.file);
  repeatTrackBox->setEnabled(e.repeat);
  ShowMarks(musicMarks, musicLabels, kMusicChoicesTopDown, i);
}

void SettingsDialog::ChooseTurning(int i) {
  const Enabled e = model_.ChooseTurning(i);
  ShowMarks(turnMarks, turnLabels, kTurnChoicesTopDown, i);
  speedBar->setEnabled(e.speed);
}

void SettingsDialog::ChooseMusicFile() {
  std::string chosen = platform::GetOpenFileNameA(this, texts_(kFileChooserTitle), texts_(kFileChooserFilterName),
                                                  kFileChooserPatterns);
  if (chosen.empty()) return;  // cancelled: nothing changes
  model_.ChooseFile(chosen);
  ShowMusicFile(chosen);
}

void SettingsDialog::Confirm() {
  if (!model_.Confirm(repeatTrackBox->currentText().toStdString(), distanceBar->value(), speedBar->value(),
                      NamesBoxOf(showNamesBox->checkState()))) {
    QMessageBox::warning(this, Text(core::kDialogCaption), Text(kNotSavedMessage) + "\n" + QString::fromStdString(state_.SettingsFile()));
    return;  // open still: nothing was kept
  }
  accept();
}

void SettingsDialog::Cancel() {
  reject();
}

void SettingsDialog::OpenDocumentationPage() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string page = platform::JoinProgramPath(state_.ProgramFolder(), kDocumentationPage);
  const bool opened = platform::ShellExecuteOpen(page);
  QApplication::restoreOverrideCursor();
  if (!opened) {
    // Nothing to open it with (no browser): said here rather than nothing happening.
    platform::DebugSkip("settings dialog", "the page could not be opened");
    pageMessage->setText(Text(kNoBrowserMessage));
    pageMessage->setToolTip(QString::fromStdString(page));
  }
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if ((key == Qt::Key_Up || key == Qt::Key_Left) && StepChoice(watched, -1)) return true;
    if ((key == Qt::Key_Down || key == Qt::Key_Right) && StepChoice(watched, +1)) return true;
    if (watched == pageLink && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
      OpenDocumentationPage();
      return true;
    }
    return QDialog::eventFilter(watched, e);
  }
  if (e->type() != QEvent::MouseButtonPress) return QDialog::eventFilter(watched, e);
  for (int i = 0; i < 3; ++i) {
    if (watched == musicMarks[i] || watched == musicLabels[i]) {
      ChooseMusic(i);
      return true;
    }
    if (watched == turnMarks[i] || watched == turnLabels[i]) {
      ChooseTurning(i);
      return true;
    }
  }
  if (watched == pageLink) {
    OpenDocumentationPage();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void SettingsDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  platform::SetLegacyWindowName(platform::HWND(winId()), texts_(kCaption));  // after Qt has written its own
}

void SettingsDialog::done(int result) {
  // Every closing shrinks the window back into the point it grew from.
  if (!zoomedClosed_) {
    zoomedClosed_ = true;
    settings_dialog::ZoomClose(state_.session, uint32_t(winId()));
  }
  QDialog::done(result);
}

void ShowSettingsDialog(core::ProcessState& state) {
  SettingsDialog dialog(state, SettingsDialog::UsersLanguage());
  dialog.Load();
  dialog.exec();
}
}  // namespace settings_dialog
