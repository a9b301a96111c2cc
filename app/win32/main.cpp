// Tessarin.scr's entry point: the argument text from the process's command line, then the
// start-up; the message loop runs while a window of the program is loaded.
#include <memory>

#include "app/startup.h"
#include "display/win32/display_window.h"
#include "music/music_player.h"
#include "platform/system/files.h"
#include "platform/system/instance_lock.h"
#include "platform/win32/desktop.h"
#include "platform/win32/mci_media.h"
#include "platform/win32/ui.h"
#include "preview/win32/preview_window.h"
#include "scene/catalogue.h"
#include "settings_dialog/win32/settings_dialog.h"

namespace {
// Everything that lives for the whole run, owned in one place.
class Application {
 public:
  Application()
      : state_(platform::ExecutableFolder(), platform::win32::ProcessArgumentText(),
               platform::UserDataFolder(platform::ExecutableFolder())),
        music_(media_, state_.settings) {}

  int Run() {
    platform::win32::UseDevicePixels();
    app::StartUpContinuations next;
    next.startPreview = [this](uint32_t host) { preview_ = preview::StartPreview(host); };
    next.showSettingsDialogModal = [this] { settings_dialog::ShowSettingsDialog(state_); };
    next.loadDisplayForm = [this] {
      display_ = std::make_unique<display::DisplayWindow>(state_, music_, random_);
      display_->Load();
    };
    // No lockScreen: the system's own prompt guards a run with the password when it ends.
    const app::AfterStartUp after = app::StartUp(state_, app::PlatformStartUpServices(oneCopy_), next);
    if (after == app::AfterStartUp::EndProcess || (!preview_ && !display_)) return 0;
    return platform::win32::RunMessageLoop();
  }

 private:
  platform::InstanceLock oneCopy_;
  core::ProcessState state_;
  platform::win32::MciMediaControl media_;
  music::MusicPlayer music_;
  scene::RandomSequence random_;
  std::unique_ptr<display::DisplayWindow> display_;
  std::unique_ptr<preview::PreviewWindow> preview_;
};
}  // namespace

int main() {
  Application application;
  return application.Run();
}
