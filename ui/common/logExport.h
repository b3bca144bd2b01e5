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

// Asks for a file name; cancelled: nothing is written and false is returned. Otherwise writes what
// `content` makes; true when the file was written.
bool saveLog(const QString& title, const QString& suggestedName, const std::function<QByteArray()>& content);
// The same for content too large to be held at once: `write` puts it into the file piece by
// piece, false when it could not.
bool saveLog(const QString& title, const QString& suggestedName, const std::function<bool(QIODevice& file)>& write);

// Writes `bytes` as the whole new content of `path`; an existing file is replaced only once the
// new one is complete. On failure the message names the file and the reason.
bool writeFile(const QString& path, const QByteArray& bytes, QString* errorMessage);
bool writeFile(const QString& path, const std::function<bool(QIODevice& file)>& write, QString* errorMessage);

}  // namespace logExport
