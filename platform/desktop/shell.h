// Opening a document with the desktop's handler, and the file-open chooser.
#pragma once
#include <string>

class QWidget;

namespace platform {
// Opens a local file (or address) the way the desktop opens it; false when nothing could.
bool ShellExecuteOpen(const std::string& fileOrUrl);

// Qt's own texts (the chooser's labels and buttons) in Japanese, to match a Japanese dialog;
// they stay English where Debian's qt6-translations-l10n is not installed.
void UseQtTextsInJapanese();

// The file-open chooser: title, filter description and patterns ("*.MP3;*.WAV", matched in
// any case).
// Empty when cancelled.
std::string GetOpenFileNameA(QWidget* owner, const std::string& title, const std::string& filterName,
                             const std::string& patterns);
}  // namespace platform
