// Runs Tessarin.scr (the Windows build) as a Windows user meets it, under Wine: its own X
// server with GLX, its own Wine prefix (a copy of one made once), its own program folder.
#pragma once
#include <QImage>
#include <string>
#include <vector>

#include "tests/integration/real_program.h"

namespace integration {
inline const std::string kWindowsBin = TESSARIN_BINARY_DIR "/windows/bin";

// True when the Windows build is there to test (the cross compiler was installed).
inline bool WindowsBuildPresent() {
  return fs::exists(kWindowsBin + "/Tessarin.scr");
}

class WineRun {
 public:
  // On an X server of its own: one monitor by default, or what XServer's screen text asks for.
  // Wine runs in the locale given: Japanese by default (the program's texts as they were
  // first made); in "C.UTF-8" or "en_US.UTF-8" Windows' UI language is English.
  explicit WineRun(const std::string& screen = "1024x768x24 +extension GLX", const std::string& locale = "ja_JP.UTF-8");
  ~WineRun();
  bool ok() const { return x_.ok() && fs::exists(prefix_ + "/system.reg"); }
  const XServer& x() const { return x_; }
  // The program folder (a Unix path; Wine sees it on drive Z:).
  std::string Folder() const { return folder_.path(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }
  // The settings file from UTF-8 lines, in code page 932.
  void WriteSettings(const std::string& linesUtf8) const;
  // Starts a Windows program of the folder (Tessarin.scr unless told); standard error goes to
  // the file ErrorLog() names, standard output to outputFile when one is given.
  Process Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                const std::string& program = "Tessarin.scr", const std::string& outputFile = "") const;
  // Starts a Windows program by its Unix path; with readOnly, inside a mount namespace where
  // that folder cannot be written (as a folder the user does not own).
  Process StartAt(const std::string& unixPath, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}, const std::string& readOnly = "") const;
  // The user's own folder (%LOCALAPPDATA%) and Start menu programs, as Unix paths.
  std::string LocalAppData() const;
  std::string StartMenuPrograms() const;
  // What `wine reg query <key> [/v <value>]` prints; empty when the key or value is missing.
  std::string Registry(const std::string& key, const std::string& value = "") const;
  // The prefix's system folder (C:\windows\system32).
  std::string SystemFolder() const { return prefix_ + "/drive_c/windows/system32"; }
  std::string ErrorLog() const { return logs_ / "stderr.log"; }
  // A command of Wine's own (reg, wineserver) in this prefix; its exit code.
  int Wine(const std::string& command) const;
  int TextureFileCount() const;

 private:
  XServer x_;
  testsupport::TempDir prefixDir_, folder_, logs_;
  std::string prefix_;
  std::string locale_;
};

// Where a colour occurs in a picture: its bounding box and the centre of its pixels.
struct Spot {
  int left = 0, top = 0, right = -1, bottom = -1, count = 0;
  double centreX = 0, centreY = 0;
};
Spot FindColour(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& matches);
}  // namespace integration
