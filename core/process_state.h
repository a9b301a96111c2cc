// What lives for the whole process: the settings, the session record, the program folder
// and the argument text the program was started with.
#pragma once
#include <string>

#include "core/launch_mode.h"
#include "core/settings.h"

namespace core {

class ProcessState {
 public:
  ProcessState(std::string programFolder, std::string argumentText)
      : programFolder_(std::move(programFolder)), argumentText_(std::move(argumentText)) {}

  Settings settings;
  SessionState session;

  const std::string& ProgramFolder() const { return programFolder_; }
  const std::string& ArgumentText() const { return argumentText_; }
  std::string SettingsFile() const { return SettingsFilePath(programFolder_); }
  // The mode is not stored: it is read from the argument text whenever needed.
  bool IsSaverMode() const { return ModeLetter(argumentText_) == 'S'; }
  bool IsTestMode() const { return argumentText_.empty(); }

 private:
  std::string programFolder_;
  std::string argumentText_;
};
}  // namespace core
