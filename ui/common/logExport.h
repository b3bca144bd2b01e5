#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// Saving a transaction log: the save dialog every log offers (the Desktop folder, or home when
// there is none; "Text File (*.txt)"
// then "CSV File (*.csv)"), then the content written whole. A file that cannot be written leaves an
// existing file of that name as it was and says so in a message box.
namespace logExport {

// The two file types, in the dialog's order.
QStringList fileTypes();

// How a write piece by piece ended. A cancelled one is the user's choice: nothing is said.
enum class pieceWrite { written, failed, cancelled };

// Asks for a file name; cancelled: nothing is written and false is returned. Otherwise writes what
// `content` makes; true when the file was written.
bool saveLog(const QString& title, const QString& suggestedName, const std::function<QByteArray()>& content);
// The same for content too large to be held at once: `write` puts it into the file piece by
// piece. A file not written whole (failed or cancelled) leaves nothing behind.
bool saveLog(const QString& title, const QString& suggestedName, const std::function<pieceWrite(QIODevice& file)>& write);
// The same for content too large to be written while the calling (GUI) thread waits: the file is
// written, and brought to disk, on a thread of its own, while the calling thread goes on with its
// events and shows the progress (`label`, of `total` bytes), which the user may cancel until the
// file is in place. A quit asked meanwhile waits for the save, its progress shown at once. `write`
// runs on that thread: after each piece it tells `going` the bytes written so far, and stops when
// that answers false; a failure that is not the file's (a read) it names in `reason`.
using backgroundWrite = std::function<pieceWrite(QIODevice& file, const std::function<bool(qint64 done)>& going,
                                                 QString& reason)>;
bool saveLogInBackground(const QString& title, const QString& suggestedName, const QString& label, qint64 total,
                         const backgroundWrite& write);

// Writes `bytes` as the whole new content of `path`; an existing file is replaced only once the
// new one is complete. On failure the message names the file and the reason; a cancelled write
// leaves it empty.
bool writeFile(const QString& path, const QByteArray& bytes, QString* errorMessage);
bool writeFile(const QString& path, const std::function<pieceWrite(QIODevice& file)>& write, QString* errorMessage);

// Writes all of `bytes`. A write that stops short (a full disk, a size limit) is tried again for
// the rest, so that a failure leaves the system's reason in the device's errorString().
bool writeAll(QIODevice& out, const char* bytes, qint64 size);
inline bool writeAll(QIODevice& out, const QByteArray& bytes) { return writeAll(out, bytes.constData(), bytes.size()); }

}  // namespace logExport
