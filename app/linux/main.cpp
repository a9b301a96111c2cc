// The program's entry point: takes the argument text before Qt sees the arguments,
// then hands over to the start-up.
#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/startup.h"
#include "core/command_line.h"
#include "core/launch_mode.h"
#include "display/linux/display_window.h"
#include "lock/locker.h"
#include "music/music_player.h"
#include "platform/media/media_on_demand.h"
#include "platform/system/debug_log.h"
#include "platform/system/files.h"
#include "platform/system/memory.h"
#include "platform/system/registry.h"
#include "platform/x11/cursor.h"
#include "platform/x11/x11_windows.h"
#include "preview/linux/preview_window.h"
#include "scene/catalogue.h"
#include "settings_dialog/linux/settings_dialog.h"

namespace {
// Everything that lives for the whole run, owned in one place.
class Application {
 public:
  Application(int argc, char** argv)
      : argv0_(argv[0]),
        commandLine_(core::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::getenv("XSCREENSAVER_WINDOW"))),
        state_(platform::ProgramFolderFromInvocation(argv[0]), commandLine_.argumentText),
        music_(media_, state_.settings) {
    if (argc == 3 && std::string(argv[1]) == lock::kDrawUnderLockArgument)
      drawUnderLock_ = core::ParseWindowId(argv[2]).value_or(0);
  }

  int Run() {
    if (drawUnderLock_) return DrawUnderLock();
    using Action = core::CommandLine::Action;
    switch (commandLine_.action) {
      case Action::Help: std::fputs(core::UsageText().c_str(), stdout); return 0;
      case Action::Version: std::printf("tessarin %s\n", TESSARIN_VERSION); return 0;
      case Action::BadOption:
        std::fprintf(stderr, "tessarin: %s (see tessarin --help)\n", commandLine_.problem.c_str());
        return 2;
      case Action::HostMode: return DrawInHost();
      case Action::SetPasswordLock: return SetPasswordLock(commandLine_.passwordLock);
      case Action::ModeLetters: break;
    }
    app::StartUpContinuations next;
    next.startPreview = [this](uint32_t host) { StartPreview(host); };
    next.showSettingsDialogModal = [this] { ShowSettingsDialog(); };
    next.loadDisplayForm = [this] { LoadDisplay(); };
    next.lockScreen = [this] { lockResult_ = LockScreen(); };
    app::AfterStartUp after = app::StartUp(state_, app::PlatformStartUpServices(oneCopy_), next);
    if (after == app::AfterStartUp::EndProcess || !app_) return lockResult_;
    if (!preview_ && !display_) return 0;  // nothing was loaded: a preview without a host
    return app_->exec();
  }

 private:
  bool EnsureApplication() {
    if (app_) return true;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Qt must not see the arguments: it would take some of them as its own.
    static int qtArgc = 1;
    static char* qtArgv[] = {const_cast<char*>(argv0_), nullptr};
    if (!platform::DisplayAvailable()) return false;
    app_ = std::make_unique<QApplication>(qtArgc, qtArgv);
    platform::ApplyCursorDisplayCount();
    return true;
  }

  void LoadDisplay() {
    if (!EnsureApplication()) {
      std::fprintf(stderr, "tessarin: no X display to show the screen saver on\n");
      std::exit(1);
    }
    commandLine_.overrides.ApplyTo(state_.settings);
    display_ = std::make_unique<display::DisplayWindow>(state_, music_, random_);
    display_->Load();
  }

  static int SetPasswordLock(bool on) {
    const std::string file = platform::RegistryFilePath();
    if (!platform::WriteDwordValue("Control Panel\\desktop", "ScreenSaveUsePassword", on ? 1 : 0)) {
      std::fprintf(stderr, "tessarin: %s cannot be written\n", file.c_str());
      return 1;
    }
    // Read back as the next start reads it: only what it will see is reported as done.
    if ((app::ReadPasswordFlagFromRegistry() != 0) != on) {
      std::fprintf(stderr, "tessarin: %s was written, but the next start would read the password lock as %s; "
                           "look at that file's ScreenSaveUsePassword lines\n",
                   file.c_str(), on ? "off" : "on");
      return 1;
    }
    std::printf(on ? "Password lock on: \"tessarin /s\" asks for your login password before it ends (%s).\n"
                   : "Password lock off: \"tessarin /s\" ends on any input (%s).\n",
                file.c_str());
    return 0;
  }

  // The process becomes the lock, a small program of its own (lock/locker.h): none of this
  // program's libraries stay loaded while the screen is locked. It draws the scene by
  // starting this program again inside its cover.
  int LockScreen() {
    const std::string lockProgram = platform::ExecutableFolder() + "/tessarin-lock";
    const std::string drawing = state_.ProgramFolder() + "/" + std::filesystem::path(argv0_).filename().string();
    execl(lockProgram.c_str(), "tessarin-lock", drawing.c_str(), state_.ProgramFolder().c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "tessarin: not locking the screen: %s cannot be started (%s)\n", lockProgram.c_str(),
                 std::strerror(errno));
    return 1;
  }

  // Inside a screen-saver host's window: no music, no grabs, no one-copy rule; the host
  // ends the run with SIGTERM.
  int DrawInHost() {
    uint32_t window = commandLine_.hostWindow;
    if (commandLine_.rootWindow && !window) window = platform::ScreenRootWindow();
    core::LoadSettings(state_.settings, state_.SettingsFile());
    commandLine_.overrides.ApplyTo(state_.settings);
    if (!window || !EnsureApplication()) {
      std::fprintf(stderr, "tessarin: no X display or window to draw in\n");
      return 1;
    }
    display_ = std::make_unique<display::DisplayWindow>(state_, music_, random_);
    display_->EmbedIn(window, false);
    display_->Load();
    return app_->exec();
  }

  // The scene inside the lock's cover, with its music. Standard input is a socket to the
  // lock: it says whether the arrows step the CD's tracks, and the arrows arrive on it.
  int DrawUnderLock() {
    core::LoadSettings(state_.settings, state_.SettingsFile());
    if (!EnsureApplication()) return 1;
    display_ = std::make_unique<display::DisplayWindow>(state_, music_, random_);
    display_->EmbedIn(drawUnderLock_, true);
    display_->Load();
    if (state_.settings.MusicKind == core::music_kind::Cd && write(0, &lock::kArrowsStepTracks, 1) != 1)
      platform::DebugSkip("lock", "the lock cannot be told that the arrows step the CD's tracks");
    QSocketNotifier arrows(0, QSocketNotifier::Read);
    QObject::connect(&arrows, &QSocketNotifier::activated, [&] {
      char command = 0;
      if (read(0, &command, 1) != 1) {
        arrows.setEnabled(false);  // the lock has gone; the cover's end ends this run too
        return;
      }
      if (command == lock::kPreviousTrack) music_.PreviousCdTrack();
      if (command == lock::kNextTrack) music_.NextCdTrack();
    });
    return app_->exec();
  }

  void StartPreview(uint32_t host) {
    if (!EnsureApplication()) return;
    preview_ = preview::StartPreview(host);
  }
  void ShowSettingsDialog() {
    if (!EnsureApplication()) {
      std::fprintf(stderr, "tessarin: no X display to show the settings dialog on\n");
      std::exit(1);
    }
    settings_dialog::ShowSettingsDialog(state_);
  }

  const char* argv0_;
  core::CommandLine commandLine_;
  uint32_t drawUnderLock_ = 0;
  int lockResult_ = 0;
  platform::InstanceLock oneCopy_;
  platform::SharedDisplayConnection displayConnection_;  // first: every later X query uses it
  core::ProcessState state_;
  platform::media::MediaOnDemand media_;
  music::MusicPlayer music_;
  scene::RandomSequence random_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<display::DisplayWindow> display_;
  std::unique_ptr<preview::PreviewWindow> preview_;
};
}  // namespace

int main(int argc, char** argv) {
  platform::ShareOneHeap();
  Application application(argc, argv);
  return application.Run();
}
