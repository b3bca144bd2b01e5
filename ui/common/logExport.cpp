#include "ui/common/logExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include <unistd.h>

#include "app/App.h"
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

QString unableToSave(const QString& path, const QString& reason) {
  return QStringLiteral("Unable to save \"%1\": %2").arg(path, reason);
}

// A piece write that names a failure of its own (not the file's) in `reason`.
using reasonedWrite = std::function<pieceWrite(QIODevice& file, QString& reason)>;

// writeFile for a write that may name a failure of its own; with `cancelled`, a cancel that comes
// before the file is in place leaves none.
bool writeFileWithReason(const QString& path, const reasonedWrite& write, QString* errorMessage,
                         const std::atomic<bool>* cancelled) {
  QSaveFile file(path);
  // Unbuffered, so a write that stops short (a full disk, a size limit) is seen here: commit()
  // does not report a failure of its own final flush.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    if (errorMessage) *errorMessage = unableToSave(path, file.errorString());
    return false;
  }
  QString reason;
  pieceWrite result = write(file, reason);
  if (result == pieceWrite::written && cancelled) {
    // commit() brings the file to disk, which can take long, and then puts it in place whatever
    // was pressed meanwhile. Brought to disk here, the cancel is looked at last; commit()'s own
    // sync is then quick.
    if (::fsync(file.handle()) != 0) {
      reason = QString::fromLocal8Bit(std::strerror(errno));
      result = pieceWrite::failed;
    } else if (*cancelled) {
      result = pieceWrite::cancelled;
    }
  }
  if (result == pieceWrite::written && file.commit()) return true;
  if (errorMessage) {
    *errorMessage = result == pieceWrite::cancelled
                        ? QString()
                        : unableToSave(path, reason.isEmpty() ? file.errorString() : reason);
  }
  file.cancelWriting();
  return false;
}

}  // namespace

bool writeFile(const QString& path, const QByteArray& bytes, QString* errorMessage) {
  return writeFile(path, wholeWrite(bytes), errorMessage);
}

bool writeFile(const QString& path, const std::function<pieceWrite(QIODevice& file)>& write, QString* errorMessage) {
  const reasonedWrite withoutReason = [&write](QIODevice& file, QString&) { return write(file); };
  return writeFileWithReason(path, withoutReason, errorMessage, nullptr);
}

bool saveLog(const QString& title, const QString& suggestedName, const std::function<QByteArray()>& content) {
  return saveLog(title, suggestedName, [&content](QIODevice& file) {
    const QByteArray bytes = content();
    return wholeWrite(bytes)(file);
  });
}

namespace {

// The save dialog; the chosen path, or an empty text when the user cancels.
QString askForPath(const QString& title, const QString& suggestedName) {
  // Many Linux homes have no Desktop folder; the dialog then opens in the home folder.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (!QDir(folder).exists()) folder = QDir::homePath();
  return Services::instance().saveFileName(title, folder, suggestedName, fileTypes());
}

bool saidIfFailed(bool written, const QString& error) {
  if (!written && !error.isEmpty()) Services::instance().messageBox(error);
  return written;
}

}  // namespace

bool saveLog(const QString& title, const QString& suggestedName, const std::function<pieceWrite(QIODevice& file)>& write) {
  const QString path = askForPath(title, suggestedName);
  if (path.isEmpty()) return false;
  QString error;
  return saidIfFailed(writeFile(path, write, &error), error);
}

bool saveLogInBackground(const QString& title, const QString& suggestedName, const QString& label, qint64 total,
                         const backgroundWrite& write) {
  const QString path = askForPath(title, suggestedName);
  if (path.isEmpty()) return false;
  const std::unique_ptr<Services::Progress> progress = Services::instance().progress(title, label);
  std::atomic<qint64> done{0};
  std::atomic<bool> cancelled{!progress->update(0, total)};
  std::atomic<bool> finished{false};
  // A quit waits for the file; the user is shown what it waits for, and may still cancel it.
  const App::QuitHold hold([&] {
    if (!finished) progress->showNow();
  });
  QString error;
  bool written = false;
  QObject waker;  // its queued call ends the wait below
  std::thread writer([&] {
    const std::function<bool(qint64)> going = [&](qint64 now) {
      done = now;
      progress->advanced(now);
      return !cancelled;
    };
    written = writeFileWithReason(
        path, [&](QIODevice& file, QString& reason) { return write(file, going, reason); }, &error, &cancelled);
    finished = true;
    QMetaObject::invokeMethod(&waker, [] {}, Qt::QueuedConnection);
  });
  QTimer shown;
  QObject::connect(&shown, &QTimer::timeout, [&] {
    if (!progress->update(done, total)) cancelled = true;
  });
  shown.start(50);
  // Not an event loop of its own: once the program is quitting, one would end at once.
  while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  writer.join();
  return saidIfFailed(written, error);
}

}  // namespace logExport
