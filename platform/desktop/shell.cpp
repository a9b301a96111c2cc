#include "platform/desktop/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>
#include <QUrl>

#include "platform/system/debug_log.h"

namespace platform {
bool ShellExecuteOpen(const std::string& target) {
  QString t = QString::fromStdString(target);
  QUrl url = t.startsWith('/') ? QUrl::fromLocalFile(t) : QUrl(t);
  return QDesktopServices::openUrl(url);
}

void UseQtTextsInJapanese() {
  static QTranslator* translator = nullptr;
  if (translator || !QCoreApplication::instance()) return;
  translator = new QTranslator(QCoreApplication::instance());
  if (translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  else
    DebugSkip("file chooser", "Qt's Japanese texts are not installed (qt6-translations-l10n)");
}

std::string GetOpenFileNameA(QWidget* owner, const std::string& title, const std::string& filterName,
                             const std::string& patterns) {
  QFileDialog dialog(owner, QString::fromStdString(title));
  // Qt's own chooser: its name filters match in any case (*.MP3 finds song.mp3).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The patterns come separated the Windows way ("*.MP3;*.WAV"); Qt separates them by blanks.
  dialog.setNameFilter(QString::fromStdString(filterName + " (" + patterns + ")").replace(';', ' '));
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);  // the filter shows its text as given
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}
}  // namespace platform
