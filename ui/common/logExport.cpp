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

bool writeAll(QIODevice& out, const char* bytes, qint64 size) {
  for (qint64 done = 0; done < size;) {
    const qint64 written = out.write(bytes + done, size - done);
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

namespace {

std::function<pieceWrite(QIODevice&)> wholeWrite(const QByteArray& bytes) {
  return [&bytes](QIODevice& file) { return writeAll(file, bytes) ? pieceWrite::written : pieceWrite::failed; };
}

}  // namespace

bool writeFile(const QString& path, const QByteArray& bytes, QString* errorMessage) {
  return writeFile(path, wholeWrite(bytes), errorMessage);
}

bool writeFile(const QString& path, const std::function<pieceWrite(QIODevice& file)>& write, QString* errorMessage) {
  QSaveFile file(path);
  // Unbuffered, so a write that stops short (a full disk, a size limit) is seen here: commit()
  // does not report a failure of its own final flush.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    if (errorMessage) *errorMessage = QStringLiteral("Unable to save \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  const pieceWrite result = write(file);
  if (result == pieceWrite::written && file.commit()) return true;
  if (errorMessage) {
    *errorMessage = result == pieceWrite::cancelled ? QString()
                                                    : QStringLiteral("Unable to save \"%1\": %2").arg(path, file.errorString());
  }
  file.cancelWriting();
  return false;
}

bool saveLog(const QString& title, const QString& suggestedName, const std::function<QByteArray()>& content) {
  return saveLog(title, suggestedName, [&content](QIODevice& file) {
    const QByteArray bytes = content();
    return wholeWrite(bytes)(file);
  });
}

bool saveLog(const QString& title, const QString& suggestedName, const std::function<pieceWrite(QIODevice& file)>& write) {
  // Many Linux homes have no Desktop folder; the dialog then opens in the home folder.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!QDir(folder).exists()) folder = QDir::homePath();
  const QString path = Services::instance().saveFileName(title, folder, suggestedName, fileTypes());
  if (path.isEmpty()) return false;
  QString error;
  if (writeFile(path, write, &error)) return true;
  if (!error.isEmpty()) Services::instance().messageBox(error);
  return false;
}

}  // namespace logExport
