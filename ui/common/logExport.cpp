#include "ui/common/logExport.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include "platform/Services.h"

namespace logExport {

QStringList fileTypes() {
  return {QStringLiteral("Text File (*.txt)"), QStringLiteral("CSV File (*.csv)")};
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* errorMessage) {
  return writeFile(path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); }, errorMessage);
}

bool writeFile(const QString& path, const std::function<bool(QIODevice& file)>& write, QString* errorMessage) {
  QSaveFile file(path);
  // Unbuffered, so a write that stops short (a full disk, a size limit) is seen here: commit()
  // does not report a failure of its own final flush.
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && write(file) && file.commit();
  if (!written) {
    if (errorMessage) *errorMessage = QStringLiteral("Unable to save \"%1\": %2").arg(path, file.errorString());
    file.cancelWriting();
  }
  return written;
}

bool saveLog(const QString& title, const QString& suggestedName, const std::function<QByteArray()>& content) {
  return saveLog(title, suggestedName, [&content](QIODevice& file) {
    const QByteArray bytes = content();
    return file.write(bytes) == bytes.size();
  });
}

bool saveLog(const QString& title, const QString& suggestedName, const std::function<bool(QIODevice& file)>& write) {
  // Many Linux homes have no Desktop folder; the dialog then opens in the home folder.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!QDir(folder).exists()) folder = QDir::homePath();
  const QString path = Services::instance().saveFileName(title, folder, suggestedName, fileTypes());
  if (path.isEmpty()) return false;
  QString error;
  if (writeFile(path, write, &error)) return true;
  Services::instance().messageBox(error);
  return false;
}

}  // namespace logExport
