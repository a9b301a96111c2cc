/*
 * Builds the settings dialog from system windows through the platform::win32 wrappers: a top-level
 * window holds three shaded panel windows, Painted child windows draw texts, marks, banner and
 * link over the panel shade, and system controls serve for the repeat list, buttons, bars and
 * check box. Every layout box is multiplied by one scale found from the screen, and captions come
 * from texts_. DialogModel keeps the settings logic; the dialog passes choices and final values to
 * it and shows what it returns. ShowSettingsDialog constructs the dialog, calls Load to fill and
 * show it, then RunModal loops until Close sets closed_.
 */
#include "settings_dialog/win32/settings_dialog.h"

#include <algorithm>
#include <cmath>

#include "assets/embedded_pictures.h"
#include "core/captions.h"
#include "core/launch_mode.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/ui_languages.h"
#include "platform/win32/desktop.h"
#include "settings_dialog/dialog_values.h"
#include "settings_dialog/zoom.h"

namespace settings_dialog {
namespace {
using platform::win32::Bounds;
using platform::win32::Canvas;
using platform::win32::Colour;
using platform::win32::Control;
using platform::win32::Window;

constexpr const char* kDocumentationPage = "Tessarin.html";
// Identifiers of the system's controls: Return and Escape arrive as the first two.
enum ControlId { kOk = platform::win32::kConfirmCommand, kCancel = platform::win32::kCancelCommand, kChooseFile = 10,
                 kRepeat, kNames, kDistance, kSpeed };

platform::Pixels Stored(std::string_view name) {
  // A picture that fails to decode becomes an empty Pixels instead of an error.
  return platform::DecodePicture(assets::Picture(name)).value_or(platform::Pixels{});
}

Colour ShadeOfRow(int y, double height) {
  // The same shade as the Qt panels: grey s in red and green, blue 30 higher, capped at 255.
  const int s = PanelShade(y, height);
  return {uint8_t(s), uint8_t(s), uint8_t(std::min(255, s + 30))};
}

// The layout at the screen's density, shrunk as a whole where the screen is too small for it.
double ScaleForScreen() {
  const double density = platform::win32::ScreenDensity();
  const Bounds free = platform::win32::WorkArea();
  // The work area is measured in layout units by dividing out the density, e.g. at density 1.5 a
  // 1500 by 900 area is passed as 1000 by 600, and the fitted scale is multiplied back by the
  // density.
  return density * FitScale(int(free.width / density), int(free.height / density));
}
}  // namespace

std::string SettingsDialog::UsersLanguage() {
  const std::string language = core::ChooseLanguage(platform::UserInterfaceLanguages(), core::CarriedLanguages());
  // Tests the dialog's face at its unscaled height with the Japanese flag, so the check matches
  // how the captions are drawn.
  platform::win32::TextStyle dialogFont;
  dialogFont.face = kDialogFontFace;
  dialogFont.pixelHeight = kFontPixels;
  dialogFont.japanese = true;
  if (language == core::kJapanese && !platform::win32::FontShows(core::kDialogCaption, dialogFont)) {
    platform::DebugSkip("settings dialog", "no font shows Japanese: the texts are shown in English");
    return core::kEnglish;
  }
  return language;
}

SettingsDialog::SettingsDialog(core::ProcessState& state, platform::win32::WindowHandle owner, const std::string& language)
    : state_(state), texts_(language), model_(state), owner_(owner), scale_(ScaleForScreen()) {
  // The font height follows the scale found for the screen; each control built below gets this
  // font.
  font_.face = kDialogFontFace;
  font_.pixelHeight = FontPixels(scale_);
  font_.japanese = true;
  markOn_ = Stored("mark_on.png");
  markOff_ = Stored("mark_off.png");
  bannerPicture_ = Stored("banner.png");
  handPicture_ = Stored("hand.png");
  iconPicture_ = Stored("icon.png");
  // Hot spot at (12, 10) in the hand picture, which must be decoded first.
  hand_ = platform::win32::MakeCursor(handPicture_, 12, 10);
  // BuildPanels must come first, since the other builders place their parts on its panels;
  // BuildButtonsAndLink comes last because it installs the paint handler of every Painted,
  // including those the two panel builders made.
  BuildPanels();
  BuildMusicPanel();
  BuildViewPanel();
  BuildButtonsAndLink();
}

SettingsDialog::~SettingsDialog() = default;

Bounds SettingsDialog::BoundsOf(const LayoutRect& r) const {
  // Converts a layout box to window bounds at scale_.
  const LayoutRect s = ScaledPlace(r);
  return {s.x, s.y, s.width, s.height};
}

int SettingsDialog::PanelHeight(Panel panel) const {
  switch (panel) {
    case Panel::Music: return ScaledPlace(kMusicPanel).height;
    case Panel::View: return ScaledPlace(kViewPanel).height;
    case Panel::Outer: break;
  }
  // Panel::Outer, and any value outside the enumeration, takes the height of the whole dialog
  // area.
  return ScaledPlace(kDialogArea).height;
}

Window& SettingsDialog::PanelWindow(Panel panel) {
  switch (panel) {
    case Panel::Music: return *musicPanel_;
    case Panel::View: return *viewPanel_;
    case Panel::Outer: break;
  }
  return *outerPanel_;
}

// Each panel paints one dark-light-dark sweep over its own height; what stands on it paints
// the same rows behind itself, so it looks drawn on the panel.
void SettingsDialog::BuildPanels() {
  Window::Options o;
  o.kind = Window::Kind::Dialog;
  o.parent = owner_;  // a top-level window's owner
  o.caption = texts_(core::kDialogCaption);
  const Bounds area = BoundsOf(kDialogArea);
  o.bounds = area;
  window_ = std::make_unique<Window>(o);
  window_->SetIcon(iconPicture_);
  // Each panel is a visible container child of its parent, painted row by row over its own height,
  // and it passes the commands and scrolls of the controls on it through ConnectPanel.
  auto panel = [this](Window& parent, const LayoutRect& place) {
    Window::Options p;
    p.kind = Window::Kind::Child;
    p.parent = parent.Handle();
    p.bounds = BoundsOf(place);
    p.container = true;
    p.visible = true;
    auto w = std::make_unique<Window>(p);
    w->onPaint = [](Canvas& c) {
      for (int y = 0; y < c.Height(); ++y) c.Fill({0, y, c.Width(), 1}, ShadeOfRow(y, c.Height()));
    };
    ConnectPanel(*w);
    return w;
  };
  outerPanel_ = panel(*window_, kDialogArea);
  musicPanel_ = panel(*outerPanel_, kMusicPanel);
  // The banner shows bannerPicture_ through a pointer, so that member must outlive the banner.
  banner_ = MakePainted(*outerPanel_, Panel::Outer, kBanner, "");
  banner_.picture = &bannerPicture_;
  viewPanel_ = panel(*outerPanel_, kViewPanel);
  // The top-level window gets the same handlers, so commands reaching it are handled like those
  // from the panels.
  ConnectPanel(*window_);
  // The close box goes through Close, as Cancel does, so it also zooms and ends the loop.
  window_->onClose = [this] { Close(); };
}

void SettingsDialog::ConnectPanel(Window& panel) {
  // OnCommand acts only on clicks; scroll requests go to OnScroll with the bar's handle.
  panel.onCommand = [this](int id, int code) { OnCommand(id, code); };
  panel.onScroll = [this](platform::win32::WindowHandle bar, int request, int) { OnScroll(bar, request); };
  panel.cursorOver = [this](platform::win32::WindowHandle over) { return CursorOver(over); };
  panel.defaultCommand = [this] { return DefaultCommand(); };
  // The handle is ignored: any control asking for a background gets the names box's colour.
  panel.controlBackground = [this](platform::win32::WindowHandle) -> std::optional<Colour> {
    // The check box stands on the viewpoint panel: the shade of its middle row.
    const LayoutRect box = ScaledPlace(kNamesBox);
    return ShadeOfRow(box.y + box.height / 2, PanelHeight(Panel::View));
  };
}

// The layout's boxes are made for the Japanese texts; the Japanese dialog stays as it is to
// the pixel.
Bounds SettingsDialog::FittedBounds(const LayoutRect& place, const std::string& text, int margin, bool centred) const {
  Bounds b = BoundsOf(place);
  // Boxes are widened only for other languages and never narrowed.
  if (texts_.language() == core::kJapanese || text.empty()) return b;
  // The margin is in layout units and scaled like the box.
  const int needed = platform::win32::TextWidth(text, font_) + int(std::ceil(margin * scale_));
  if (needed <= b.width) return b;
  // A centred box grows equally to both sides: a 60-pixel box needing 80 moves left by 10 and
  // becomes 80 wide.
  if (centred) b.x -= (needed - b.width) / 2;
  b.width = needed;
  return b;
}

SettingsDialog::Painted SettingsDialog::MakePainted(Window& parent, Panel panel, const LayoutRect& place,
                                                    const std::string& text, bool centred) {
  Painted p;
  Window::Options o;
  o.kind = Window::Kind::Child;
  o.parent = parent.Handle();
  // The window may be widened for its text while shadeOffset keeps the unwidened scaled place;
  // painting uses only its y, which widening leaves alone.
  o.bounds = FittedBounds(place, text, 1, centred);
  o.visible = true;
  p.window = std::make_unique<Window>(o);
  p.text = text;
  p.style = font_;
  p.shadeOffset = ScaledPlace(place);
  // The row offset and panel height let PaintShaded draw the panel's own rows behind this part, so
  // it blends into the shade.
  p.panelHeight = PanelHeight(panel);
  return p;
}

void SettingsDialog::PaintShaded(Canvas& c, const Painted& p) const {
  for (int y = 0; y < c.Height(); ++y)
    c.Fill({0, y, c.Width(), 1}, ShadeOfRow(p.shadeOffset.y + y, p.panelHeight));
  if (p.picture) c.Picture({0, 0, c.Width(), c.Height()}, *p.picture);
  if (p.framed) c.Frame({0, 0, c.Width(), c.Height()}, {0, 0, 0});
  // The frame takes the outer pixels, so text starts 2 pixels inside a framed box.
  const int inset = p.framed ? 2 : 0;
  const Bounds text{inset, inset, c.Width() - 2 * inset, c.Height() - 2 * inset};
  if (p.twoLines && platform::win32::TextWidth(p.text, p.style) > text.width) {
    // Too long for one line: the folder above, the file's name below, each shortened in its
    // middle when still too long, so the name is always seen.
    const size_t slash = p.text.find_last_of("\\/");
    // Without a slash find_last_of gives npos and npos + 1 wraps to 0, so the folder is empty and
    // the whole text is the name.
    const std::string folder = p.text.substr(0, slash + 1), name = p.text.substr(slash + 1);
    platform::win32::TextStyle line = p.style;
    line.elideMiddle = true;
    // Each line takes half the inner height, rounded down.
    const int lineHeight = text.height / 2;
    c.Text({text.x, text.y, text.width, lineHeight}, folder, line);
    c.Text({text.x, text.y + lineHeight, text.width, lineHeight}, name, line);
  } else if (!p.text.empty()) {
    c.Text(text, p.text, p.style);
  }
  // Drawn last, so the focus frame lies over the shade, picture and text.
  if (p.window->HasFocus()) c.DottedFrame({0, 0, c.Width(), c.Height()});
}

// A choice's label: a press chooses it; with the keyboard's focus, the arrows choose the one
// above (Up, Left) or below (Down, Right) as radio buttons do.
void SettingsDialog::ConnectChoice(Window& label, int choice, const std::function<void(int)>& choose,
                                   const std::function<int(int step)>& next) {
  using namespace platform::win32;
  // Relies on the four arrow key codes lying from kKeyLeft to kKeyDown.
  auto isArrow = [](int key) { return key >= kKeyLeft && key <= kKeyDown; };
  label.onMouseDown = [choose, choice](int, int) { choose(choice); };
  // wantsKey claims the arrows for this label's onKeyDown.
  label.wantsKey = isArrow;
  label.onKeyDown = [choose, next, isArrow](int key) {
    // next gets -1 or +1 and returns the choice to take, which choose then applies.
    if (isArrow(key)) choose(next(key == kKeyUp || key == kKeyLeft ? -1 : +1));
  };
}

void SettingsDialog::BuildMusicPanel() {
  Window& panel = *musicPanel_;
  // The group of choices is one keyboard stop; the arrows choose inside it.
  for (size_t i = 0; i < 3; ++i) {
    // Marks are made in index order; the labels below are made in top-down order.
    musicMarks_[i] = MakePainted(panel, Panel::Music, kMusicMarks[i], "");
    musicMarks_[i].window->onMouseDown = [this, i](int, int) { ChooseMusic(int(i)); };
  }
  for (int i : kMusicChoicesTopDown) {
    Painted& label = musicLabels_[size_t(i)];
    label = MakePainted(panel, Panel::Music, kMusicLabels[size_t(i)], texts_(kMusicCaptions[size_t(i)]));
    // The step starts from the music kind kept in state_.settings, so each arrow press moves on
    // from the latest choice.
    ConnectChoice(*label.window, i, [this](int choice) { ChooseMusic(choice); },
                  [this](int step) { return NextChoice(kMusicChoicesTopDown, state_.settings.MusicKind, step); });
  }
  // The list is empty here; Load adds its items.
  repeatBox_ = std::make_unique<Control>(Control::Kind::EditableList, panel, kRepeat, BoundsOf(kRepeatBox), "", font_);
  // Widened to its caption with a 12-unit margin in languages other than Japanese.
  chooseFileButton_ =
      std::make_unique<Control>(Control::Kind::PushButton, panel, kChooseFile,
                                FittedBounds(kChooseFileButton, texts_(kChooseFileCaption), 12, false), texts_(kChooseFileCaption), font_);
  // Caption 0 belongs to the music panel; BuildViewPanel makes the rest from index 1.
  fixedCaptions_[0] = MakePainted(panel, Panel::Music, kFixedCaptions[0].place, texts_(kFixedCaptions[0].text));
  musicFile_ = MakePainted(panel, Panel::Music, kMusicFileBox, "");
  musicFile_.framed = true;
  // PaintShaded splits the path into folder and name lines when it is too long for one.
  musicFile_.twoLines = true;
}

void SettingsDialog::BuildViewPanel() {
  Window& panel = *viewPanel_;
  distanceBar_ = std::make_unique<Control>(Control::Kind::HorizontalScrollBar, panel, kDistance, BoundsOf(kDistanceBar), "", font_);
  // Range and start come from DialogModel, so the bar agrees with the model before Load places the
  // stored value.
  distanceBar_->SetRange(DialogModel::kDistanceMin, DialogModel::kDistanceMax, 10);
  distanceBar_->SetPosition(DialogModel::kDistanceStart);
  namesBox_ = std::make_unique<Control>(Control::Kind::CheckBox, panel, kNames, BoundsOf(kNamesBox), "", font_);
  for (int i : kTurnChoicesTopDown) {
    Painted& label = turnLabels_[size_t(i)];
    label = MakePainted(panel, Panel::View, kTurnLabels[size_t(i)], texts_(kTurnCaptions[size_t(i)]));
    ConnectChoice(*label.window, i, [this](int choice) { ChooseTurning(choice); },
                  [this](int step) { return NextChoice(kTurnChoicesTopDown, state_.settings.ViewRotation, step); });
  }
  speedBar_ = std::make_unique<Control>(Control::Kind::HorizontalScrollBar, panel, kSpeed, BoundsOf(kSpeedBar), "", font_);
  speedBar_->SetRange(DialogModel::kSpeedMin, DialogModel::kSpeedMax, 5);
  speedBar_->SetPosition(DialogModel::kSpeedStart);
  for (size_t i = 0; i < 3; ++i) {
    turnMarks_[i] = MakePainted(panel, Panel::View, kTurnMarks[i], "");
    turnMarks_[i].window->onMouseDown = [this, i](int, int) { ChooseTurning(int(i)); };
  }
  distanceValue_ = MakePainted(panel, Panel::View, kDistanceValue, "");
  distanceValue_.style.centred = true;
  // Each caption goes onto the panel its entry names, widened around its centre when marked
  // centred, and then drawn centred too.
  for (size_t i = 1; i < kFixedCaptions.size(); ++i) {
    const FixedCaption& c = kFixedCaptions[i];
    fixedCaptions_[i] = MakePainted(PanelWindow(c.panel), c.panel, c.place, texts_(c.text), c.centred);
    fixedCaptions_[i].style.centred = c.centred;
  }
}

void SettingsDialog::BuildButtonsAndLink() {
  Window& panel = *outerPanel_;
  // The kOk button; DefaultCommand also falls back to kOk when no other button has the focus.
  okButton_ = std::make_unique<Control>(Control::Kind::DefaultButton, panel, kOk, BoundsOf(kConfirmButton), texts_(kConfirmCaption), font_);
  cancelButton_ =
      std::make_unique<Control>(Control::Kind::PushButton, panel, kCancel, BoundsOf(kCancelButton), texts_(kCancelCaption), font_);
  pageLink_ = MakePainted(panel, Panel::Outer, kPageLink, kDocumentationPage);
  pageLink_.style.underline = true;
  pageLink_.style.colour = {255, 255, 255};
  // Unlike the other painted texts, the link is a keyboard stop, opened by Return or Space as well
  // as by a press.
  pageLink_.window->SetKeyboardStop(true);
  pageLink_.window->onMouseDown = [this](int, int) { OpenDocumentationPage(); };
  pageLink_.window->wantsKey = [](int key) {
    return key == platform::win32::kKeyReturn || key == platform::win32::kKeySpace;
  };
  pageLink_.window->onKeyDown = [this](int key) {
    if (key == platform::win32::kKeyReturn || key == platform::win32::kKeySpace) OpenDocumentationPage();
  };
  // Empty until OpenDocumentationPage finds nothing to open the page with.
  pageMessage_ = MakePainted(panel, Panel::Outer, kPageMessage, "");
  pageMessage_.style.colour = {255, 255, 255};
  // Every painted part paints through one handler.
  for (Painted* p : {&banner_, &pageLink_, &pageMessage_, &musicFile_, &distanceValue_}) {
    p->window->onPaint = [this, p](Canvas& c) { PaintShaded(c, *p); };
  }
  // Each handler holds the address of an element of a member array, which stays valid as long as
  // the dialog.
  for (auto* group : {&musicMarks_, &musicLabels_, &turnMarks_, &turnLabels_})
    for (Painted& p : *group) p.window->onPaint = [this, &p](Canvas& c) { PaintShaded(c, p); };
  for (Painted& p : fixedCaptions_) p.window->onPaint = [this, &p](Canvas& c) { PaintShaded(c, p); };
}

void SettingsDialog::ShowMarks(std::array<Painted, 3>& marks, std::array<Painted, 3>& labels,
                               const std::array<int, 3>& topDown, int selected) {
  // Read before the stops change: if a label of this group had the focus, the focus moves to the
  // new stop.
  const bool focused = std::any_of(labels.begin(), labels.end(), [](const Painted& l) { return l.window->HasFocus(); });
  for (int i = 0; i < 3; ++i) {
    marks[size_t(i)].picture = i == selected ? &markOn_ : &markOff_;
    marks[size_t(i)].window->Repaint();
    // The group is one keyboard stop.
    const bool stop = i == KeyboardStopOf(topDown, selected);
    labels[size_t(i)].window->SetKeyboardStop(stop);
    if (stop && focused) labels[size_t(i)].window->Focus();
  }
}

void SettingsDialog::Load() {
  // The model reads the stored settings and returns every value the controls show.
  const LoadedControls c = model_.Load();
  // The window with its frame is centred on the part of the screen windows may use.
  const Bounds free = platform::win32::WorkArea();
  const std::optional<Bounds> outer = platform::win32::WindowRectangle(window_->Handle());
  if (outer)
    window_->SetBounds({free.x + std::max(0, (free.width - outer->width) / 2),
                        free.y + std::max(0, (free.height - outer->height) / 2), outer->width, outer->height});
  ShowMarks(musicMarks_, musicLabels_, kMusicChoicesTopDown, c.musicChoice);
  ShowMarks(turnMarks_, turnLabels_, kTurnChoicesTopDown, c.turnChoice);
  namesBox_->SetCheck(int(c.names));
  repeatBox_->Enable(c.repeatEnabled);
  chooseFileButton_->Enable(c.fileEnabled);
  for (const std::string& item : c.repeatItems) repeatBox_->AddItem(item);
  // The arrows step from the shown track: the list's current item is the loaded one.
  if (int index = repeatBox_->FindItem(c.repeatText); index >= 0) repeatBox_->SelectItem(index);
  // Set after selecting, so the edit field shows the loaded text even when no item equals it.
  repeatBox_->SetEditText(c.repeatText);
  ShowMusicFile(c.musicFile);
  // An absent distance or speed leaves its bar at the start position.
  if (c.distance) distanceBar_->SetPosition(*c.distance);
  distanceValue_.text = c.distanceShown;
  if (c.speed) speedBar_->SetPosition(*c.speed);
  speedBar_->Enable(c.speedEnabled);
  // Shown first; then the focus is placed and the zoom plays.
  window_->Show();
  // The keyboard starts at the first stop.
  musicLabels_[size_t(KeyboardStopOf(kMusicChoicesTopDown, c.musicChoice))].window->Focus();
  RecordZoomOrigin(state_.session);
  // Zooms from the cursor position just recorded to the shown window.
  ZoomOpen(state_.session, uint32_t(window_->Handle()));
}

void SettingsDialog::RunModal() {
  // The owner takes no input while the dialog runs.
  if (owner_) platform::win32::EnableInput(owner_, false);
  // The loop runs until Close sets closed_.
  platform::win32::RunMessageLoop(window_->Handle(), [this] { return closed_; });
  // Given back before the dialog goes, so the system gives the activation back to it.
  if (owner_) platform::win32::EnableInput(owner_, true);
}

void SettingsDialog::ShowMusicFile(const std::string& path) {
  musicFile_.text = path;
  // A repaint is needed because PaintShaded draws the text, not the window itself.
  musicFile_.window->Repaint();
}

void SettingsDialog::ShowDistance(int value) {
  distanceValue_.text = std::to_string(value);
  distanceValue_.window->Repaint();
}

void SettingsDialog::ChooseMusic(int i) {
  // The model records the choice and returns which controls it enables.
  const Enabled e = model_.ChooseMusic(i);
  chooseFileButton_->Enable(e.file);
  repeatBox_->Enable(e.repeat);
  ShowMarks(musicMarks_, musicLabels_, kMusicChoicesTopDown, i);
}

void SettingsDialog::ChooseTurning(int i) {
  const Enabled e = model_.ChooseTurning(i);
  ShowMarks(turnMarks_, turnLabels_, kTurnChoicesTopDown, i);
  speedBar_->Enable(e.speed);
}

void SettingsDialog::ChooseMusicFile() {
  const std::string chosen = platform::win32::ChooseFileToOpen(window_->Handle(), texts_(kFileChooserTitle),
                                                               texts_(kFileChooserFilterName), kFileChooserPatterns);
  if (chosen.empty()) return;  // cancelled: nothing changes
  model_.ChooseFile(chosen);
  ShowMusicFile(chosen);
}

void SettingsDialog::Confirm() {
  const int names = namesBox_->Check();
  // The entered repeat text, both bar positions and the box state go to the model, which saves
  // them; on failure the warning names the settings file.
  if (!model_.Confirm(repeatBox_->EditText(), distanceBar_->Position(), speedBar_->Position(), NamesBox(names))) {
    platform::win32::ShowWarning(window_->Handle(), texts_(core::kDialogCaption), texts_(kNotSavedMessage) + "\n" + state_.SettingsFile());
    return;  // open still: nothing was kept
  }
  Close();
}

void SettingsDialog::Close() {
  // Every closing shrinks the window back into the point it grew from.
  if (closed_) return;
  // Zooms before hiding, while the window still stands on the screen.
  ZoomClose(state_.session, uint32_t(window_->Handle()));
  closed_ = true;
  window_->Hide();
  // Reached once only, after closed_ is set.
  platform::win32::Quit(0);
}

void SettingsDialog::OpenDocumentationPage() {
  platform::win32::ShowWaitCursor(true);
  // The page is looked for in the program's folder.
  const std::string page = platform::JoinProgramPath(state_.ProgramFolder(), kDocumentationPage);
  const bool opened = platform::win32::OpenDocument(window_->Handle(), page);
  platform::win32::ShowWaitCursor(false);
  if (!opened) {
    // Nothing to open it with (no browser): said here rather than nothing happening.
    platform::DebugSkip("settings dialog", "the page could not be opened");
    pageMessage_.text = texts_(kNoBrowserMessage);
    pageMessage_.window->Repaint();
  }
}

void SettingsDialog::OnCommand(int id, int code) {
  // Only button clicks count; other notifications, such as those from the repeat list, are
  // ignored.
  if (code != platform::win32::kButtonClicked) return;
  switch (id) {
    case kOk: Confirm(); break;
    case kCancel: Close(); break;
    case kChooseFile: ChooseMusicFile(); break;
    case kNames:
      // A click ticks an empty or greyed box and clears a ticked one: greyed is never chosen.
      namesBox_->SetCheck(namesBox_->Check() == 1 ? 0 : 1);
      break;
    default: break;
  }
}

void SettingsDialog::OnScroll(platform::win32::WindowHandle bar, int request) {
  // Follow moves the bar by the request and returns the position the distance number then shows;
  // the speed bar only moves.
  if (bar == distanceBar_->Handle()) ShowDistance(distanceBar_->Follow(request, 0));
  if (bar == speedBar_->Handle()) speedBar_->Follow(request, 0);
}

int SettingsDialog::DefaultCommand() const {
  // Return presses the button that has the focus, and "設定" when none has it.
  if (cancelButton_->HasFocus()) return kCancel;
  if (chooseFileButton_->HasFocus()) return kChooseFile;
  return kOk;
}

platform::win32::CursorHandle SettingsDialog::CursorOver(platform::win32::WindowHandle over) const {
  for (const auto* group : {&musicMarks_, &musicLabels_, &turnMarks_, &turnLabels_})
    for (const Painted& p : *group)
      if (p.window->Handle() == over) return hand_;
  for (const Control* c : {repeatBox_.get(), distanceBar_.get(), speedBar_.get(), okButton_.get(), cancelButton_.get(),
                           chooseFileButton_.get()})
    if (c->Holds(over)) return hand_;
  if (pageLink_.window->Handle() == over) return hand_;
  // Every other part under the mouse gets 0 rather than the hand.
  return 0;
}

void ShowSettingsDialog(core::ProcessState& state) {
  // The top-level window of the one named (a host may name a window inside its own): no
  // owner when the number names no window.
  const platform::win32::WindowHandle owner = platform::win32::TopLevelOf(core::ConfigureOwnerWindow(state.ArgumentText()));
  // The language is chosen before construction, since every caption and fitted box depends on it.
  SettingsDialog dialog(state, owner, SettingsDialog::UsersLanguage());
  dialog.Load();
  // RunModal returns after Close; the dialog's windows go when it leaves scope.
  dialog.RunModal();
}
}  // namespace settings_dialog
