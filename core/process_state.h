// What lives for the whole process: the settings, the session record, the program folder,
// the folder of the user's files and the argument text the program was started with.
#pragma once
#include <string>

#include "core/launch_mode.h"
#include "core/settings.h"

namespace core {

class ProcessState {
 public:
  // dataFolder is where the settings and texture files go: the program folder unless given.
  ProcessState(std::string programFolder, std::string argumentText, std::string dataFolder = "")
      : programFolder_(std::move(programFolder)),
        dataFolder_(dataFolder.empty() ? programFolder_ : std::move(dataFolder)),
        argumentText_(std::move(argumentText)) {}

  Settings settings;
  SessionState session;

  // Where the program and the files it carries lie (meshes, page).
  const std::string& ProgramFolder() const { return programFolder_; }
  // Where the settings file and the texture files are written and read.
  const std::string& DataFolder() const { return dataFolder_; }
  const std::string& ArgumentText() const { return argumentText_; }
  std::string SettingsFile() const { return SettingsFilePath(dataFolder_); }
  // The mode is not stored: it is read from the argument text whenever needed.
  bool IsSaverMode() const { return ModeLetter(argumentText_) == 'S'; }
  bool IsTestMode() const { return argumentText_.empty(); }

 private:
  std::string programFolder_;
  std::string dataFolder_;
  std::string argumentText_;
};
}  // namespace core
