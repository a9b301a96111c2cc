// The program's entry point: takes the argument text before Qt sees the arguments,
// then hands over to Main.
#include <QApplication>
#include <cstdlib>
#include <memory>

#include "music/sound_03.h"
#include "platform/media/gst_media_control.h"
#include "platform/window/files.h"
#include "platform/window/x11_windows.h"
#include "scene/catalogue.h"
#include "scene/vantorel_s.h"
#include "settings_dialog/vantorel_p.h"
#include "startup/launch_mode.h"
#include "startup/vantorel_r.h"
#include "startup/vantorel_b.h"

namespace {
// Everything that lives for the whole run, owned in one place.
class Application {
 public:
  Application(int argc, char** argv)
      : argv0_(argv[0]),
        module_(platform::ProgramFolderFromInvocation(argv[0]), startup::ArgumentTextFromArgs(argc, argv)),
        music_(media_, module_.settings) {}

  int Run() {
    startup::MainContinuations next;
    next.startPreview = [this](uint32_t host) { StartPreview(host); };
    next.showSettingsDialogModal = [this] { ShowSettingsDialog(); };
    next.loadDisplayForm = [this] { LoadDisplay(); };
    startup::AfterMain after = module_.Main(startup::PlatformMainServices(), next);
    if (after == startup::AfterMain::EndProcess || !app_) return 0;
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
    return true;
  }

  void LoadDisplay() {
    if (!EnsureApplication()) {
      std::fprintf(stderr, "tessarin: no X display to show the screen saver on\n");
      std::exit(1);
    }
    display_ = std::make_unique<scene::Vantorel_S>(module_, music_, random_);
    display_->Form_Load();
  }

  void StartPreview(uint32_t host) {
    if (!EnsureApplication()) return;
    preview_ = startup::StartPreview(host);
  }
  void ShowSettingsDialog() {
    if (!EnsureApplication()) return;
    settings_dialog::ShowSettingsDialog(module_);
  }

  const char* argv0_;
  platform::SharedDisplayConnection displayConnection_;  // first: every later X query uses it
  startup::Vantorel_B module_;
  platform::media::GstMediaControl media_;
  music::Sound_03 music_;
  scene::RandomSequence random_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<scene::Vantorel_S> display_;
  std::unique_ptr<startup::Vantorel_R> preview_;
};
}  // namespace

int main(int argc, char** argv) {
  Application application(argc, argv);
  return application.Run();
}
