#include "platform/desktop/shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

namespace platform {
bool ShellExecuteOpen(const std::string& target) {
  QString t = QString::fromStdString(target);
  QUrl url = t.startsWith('/') ? QUrl::fromLocalFile(t) : QUrl(t);
  return QDesktopServices::openUrl(url);
}

std::string GetOpenFileNameA(QWidget* owner, const std::string& title, const std::string& filterName,
                             const std::string& patterns) {
  QFileDialog dialog(owner, QString::fromStdString(title));
  // Qt's own chooser: its name filters match in any case (*.MP3 finds song.mp3).
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilter(QString::fromStdString(filterName + " (" + patterns + ")"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}
}  // namespace platform
