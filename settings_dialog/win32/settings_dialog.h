// The settings dialog "Tessarinの設定" with Win32 controls (Windows): the shared layout's
// panels, marks, captions and controls at their places, scaled for the screen's density (and
// down where the screen is too small), the shared model behind them.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/process_state.h"
#include "core/translations.h"
#include "platform/desktop/picture_storage.h"
#include "platform/win32/ui.h"
#include "settings_dialog/dialog_layout.h"
#include "settings_dialog/dialog_model.h"

namespace settings_dialog {

class SettingsDialog {
 public:
  // owner: the window that asked for the dialog (the system's screen saver settings), or 0.
  // In the language given, "ja" or one the program carries a translation of.
  SettingsDialog(core::ProcessState& state, platform::win32::WindowHandle owner, const std::string& language);
  // The language the user's UI language chooses: English where no font can show Japanese.
  static std::string UsersLanguage();
  ~SettingsDialog();

  void Load();
  // Runs until the dialog has closed.
  void RunModal();

 private:
  // A window of ours painted over its panel's shading: a caption, a mark, the banner, the link.
  struct Painted {
    std::unique_ptr<platform::win32::Window> window;
    std::string text;
    const platform::Pixels* picture = nullptr;
    platform::win32::TextStyle style;
    bool framed = false;     // the file box's thin border
    bool twoLines = false;   // the file box: the folder above the name when the path is too long
    LayoutRect shadeOffset;  // where it lies in its shaded panel (device pixels)
    int panelHeight = 0;
  };

  void BuildPanels();
  void BuildMusicPanel();
  void BuildViewPanel();
  void BuildButtonsAndLink();
  void ConnectPanel(platform::win32::Window& panel);
  void ConnectChoice(platform::win32::Window& label, int choice, const std::function<void(int)>& choose,
                     const std::function<int(int step)>& next);
  Painted MakePainted(platform::win32::Window& parent, Panel panel, const LayoutRect& place, const std::string& text,
                      bool centred = false);
  // The place in device pixels, widened (from its left edge, or about its centre) where a
  // translation needs more room than the Japanese text had.
  platform::win32::Bounds FittedBounds(const LayoutRect& place, const std::string& text, int margin, bool centred) const;
  void PaintShaded(platform::win32::Canvas& c, const Painted& p) const;
  LayoutRect ScaledPlace(const LayoutRect& r) const { return Scaled(r, scale_); }
  platform::win32::Bounds BoundsOf(const LayoutRect& r) const;
  int PanelHeight(Panel panel) const;
  platform::win32::Window& PanelWindow(Panel panel);

  void ShowMarks(std::array<Painted, 3>& marks, std::array<Painted, 3>& labels, const std::array<int, 3>& topDown,
                 int selected);
  void ChooseMusic(int i);
  void ChooseTurning(int i);
  void ChooseMusicFile();
  void ShowMusicFile(const std::string& path);
  void ShowDistance(int value);
  void Confirm();
  void Close();
  void OpenDocumentationPage();
  void OnCommand(int id, int code);
  void OnScroll(platform::win32::WindowHandle bar, int request);
  int DefaultCommand() const;
  platform::win32::CursorHandle CursorOver(platform::win32::WindowHandle over) const;

  core::ProcessState& state_;
  core::UiTexts texts_;
  DialogModel model_;
  platform::win32::WindowHandle owner_ = 0;
  double scale_ = 1;
  platform::win32::TextStyle font_;
  platform::Pixels markOn_, markOff_, bannerPicture_, handPicture_, iconPicture_;
  platform::win32::CursorHandle hand_ = 0;
  bool closed_ = false;

  std::unique_ptr<platform::win32::Window> window_, outerPanel_, musicPanel_, viewPanel_;
  Painted banner_, pageLink_, pageMessage_, musicFile_, distanceValue_;
  std::array<Painted, 3> musicMarks_, musicLabels_, turnMarks_, turnLabels_;
  std::array<Painted, kFixedCaptions.size()> fixedCaptions_;
  std::unique_ptr<platform::win32::Control> repeatBox_, chooseFileButton_, distanceBar_, namesBox_, speedBar_,
      okButton_, cancelButton_;
};

// Shows the dialog modal and returns when it has closed. A settings request that names a
// window ("/c:1234", as Windows' screen saver settings ask) gets the dialog owned by that
// window and modal to it: above it, and the window takes no input until the dialog closes.
void ShowSettingsDialog(core::ProcessState& state);
}  // namespace settings_dialog
