/*
 * Gives each Wine-based test its own Windows setup: a copy of a Wine prefix built once, a program
 * folder holding the Windows binaries that exist, and a log folder. Every command it runs gets its
 * prefix, X display and locale from EnvironmentOf. Start and StartAt launch programs through sh,
 * and StartAt can first make one folder read-only inside a private mount namespace. The destructor
 * stops the prefix's wineserver. FindColour measures where matching pixels lie in a screenshot.
 */
#include "tests/integration/windows_program.h"

#include <pwd.h>

#include "platform/system/codepage.h"

namespace integration {
namespace {
// A Wine prefix made once for every test (wineboot takes seconds); each test copies it.
std::string WineTemplate() {
  // The static runs this once per process, and flock keeps parallel test processes from building
  // the prefix together. A missing system.reg means wineboot never finished, so the half-made
  // folder is removed and rebuilt. wineserver -w waits until the prefix is fully written before
  // anyone copies it.
  static const std::string path = [] {
    const std::string t = TESSARIN_BINARY_DIR "/wine-template";
    Shell("flock " + t + ".lock sh -c '[ -f " + t + "/system.reg ] || { rm -rf " + t + " && WINEPREFIX=" + t +
          " WINEDEBUG=-all wineboot -i >/dev/null 2>&1; WINEPREFIX=" + t + " wineserver -w; }'");
    return t;
  }();
  return path;
}

// Japanese and English locales for Wine, made once with localedef (Debian installs only
// C.UTF-8): Wine takes the user's UI language from LANG, and C gives English.
std::string WineLocales() {
  // Only ja_JP.UTF-8 is checked, so an en_US that failed alone is not remade.
  static const std::string path = [] {
    const std::string l = TESSARIN_BINARY_DIR "/wine-locales";
    Shell("flock " + l + ".lock sh -c '[ -d " + l + "/ja_JP.UTF-8 ] || { mkdir -p " + l + " && localedef -i ja_JP -f UTF-8 " + l +
          "/ja_JP.UTF-8 && localedef -i en_US -f UTF-8 " + l + "/en_US.UTF-8; }' >/dev/null 2>&1");
    return l;
  }();
  return path;
}

// LC_ALL and LANGUAGE are set empty so that LANG alone decides the language, and LOCPATH lets Wine
// find the locales made above.
std::string EnvironmentOf(const std::string& prefix, const std::string& display, const std::string& locale = "C.UTF-8") {
  return "WINEPREFIX=" + prefix + " WINEDEBUG=-all DISPLAY=" + display + " LOCPATH=" + WineLocales() + " LANG=" + locale +
         " LC_ALL= LANGUAGE=";
}
}  // namespace

WineRun::WineRun(const std::string& screen, const std::string& locale)
    : x_(screen), prefix_(prefixDir_ / "prefix"), locale_(locale) {
  // Only the listed binaries that exist are copied, so a build without preview_host.exe still
  // runs.
  Shell("cp -a " + WineTemplate() + " " + prefix_);
  for (const char* f : {"Tessarin.scr", "Vantorel1.x", "Vantorel2.x", "Tessarin.html", "preview_host.exe", "display_settings.exe"})
    if (fs::exists(kWindowsBin + "/" + f)) fs::copy_file(kWindowsBin + "/" + f, folder_ / f);
}

// -k kills the prefix's processes and -w waits until the server has gone, before the temporary
// folders are removed.
WineRun::~WineRun() {
  Shell(EnvironmentOf(prefix_, x_.display(), locale_) + " wineserver -k >/dev/null 2>&1");
  Shell(EnvironmentOf(prefix_, x_.display(), locale_) + " wineserver -w >/dev/null 2>&1");
}

void WineRun::WriteSettings(const std::string& linesUtf8) const {
  testsupport::WriteFile(folder_ / "Tessarin.ini", platform::ToCodePage932("[Section]\r\n" + linesUtf8).value());
}

Process WineRun::Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& program, const std::string& outputFile) const {
  // exec replaces sh with env and then wine, so the returned Process is the Windows program
  // itself. Standard error is appended so that several runs share one log.
  std::string command = "exec env " + EnvironmentOf(prefix_, x_.display(), locale_);
  for (const std::string& e : env) command += " '" + e + "'";
  command += " wine '" + (folder_ / program) + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " 2>>'" + ErrorLog() + "'";
  if (!outputFile.empty()) command += " >'" + outputFile + "'";
  return Process({"sh", "-c", command});
}

Process WineRun::StartAt(const std::string& unixPath, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& readOnly) const {
  std::string command = "exec env " + EnvironmentOf(prefix_, x_.display(), locale_);
  for (const std::string& e : env) command += " '" + e + "'";
  command += " wine '" + unixPath + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " 2>>'" + ErrorLog() + "'";
  // The bind mount and its read-only remount exist only in the new namespace, so the folder stays
  // writable for the test.
  if (readOnly.empty()) return Process({"sh", "-c", command});
  return Process({"unshare", "-m", "sh", "-c",
                  "mount --bind '" + readOnly + "' '" + readOnly + "' && mount -o remount,ro,bind '" + readOnly + "' '" +
                      readOnly + "' && " + command});
}

std::string WineRun::LocalAppData() const {
  // With no passwd entry for the uid, the folder is taken as root's.
  const passwd* user = getpwuid(getuid());
  return prefix_ + "/drive_c/users/" + (user ? user->pw_name : "root") + "/AppData/Local";
}

std::string WineRun::StartMenuPrograms() const {
  const passwd* user = getpwuid(getuid());
  return prefix_ + "/drive_c/users/" + (user ? user->pw_name : "root") +
         "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs";
}

// A failing reg query echoes the marker, which turns the result into an empty string.
std::string WineRun::Registry(const std::string& key, const std::string& value) const {
  // reg says it found nothing on standard output, in the locale's language, and by its exit status.
  const std::string out = Output(EnvironmentOf(prefix_, x_.display(), locale_) + " wine reg query '" + key + "'" +
                                 (value.empty() ? "" : " /v '" + value + "'") + " 2>/dev/null || echo '<missing>'");
  return out.find("<missing>") != std::string::npos ? "" : out;
}

int WineRun::Wine(const std::string& command) const {
  return Shell(EnvironmentOf(prefix_, x_.display(), locale_) + " " + command + " >/dev/null 2>&1");
}

int WineRun::TextureFileCount() const {
  int n = 0;
  // i runs from 0 to 12, which checks 13 names, the count the tests expect during a run.
  for (int i = 0; i <= 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Vantorel%02d.bmp", i);
    n += fs::is_regular_file(folder_ / name);
  }
  return n;
}

Spot FindColour(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& matches) {
  // The box starts inverted so that the first match sets every edge. For the area (0,192) of size
  // 1024x384, left starts at 1024 and right at -1. With no match the box stays inverted and count
  // is 0.
  Spot s{area.right() + 1, area.bottom() + 1, -1, -1, 0, 0, 0};
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      if (!matches(image.pixel(x, y))) continue;
      s.left = std::min(s.left, x);
      s.top = std::min(s.top, y);
      s.right = std::max(s.right, x);
      s.bottom = std::max(s.bottom, y);
      s.centreX += x;
      s.centreY += y;
      ++s.count;
    }
  // The centre is the mean of the matching coordinates, and it is left at 0 when nothing matched.
  if (s.count > 0) {
    s.centreX /= s.count;
    s.centreY /= s.count;
  }
  return s;
}
}  // namespace integration
