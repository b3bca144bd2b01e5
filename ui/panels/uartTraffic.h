#pragma once

#include <QString>

#include <memory>

class QIODevice;

// The texts of the UART bridge: line endings are sent and received as backslash sequences
// ("\n" is a backslash and an "n"), which the traffic view shows as line ends.
namespace uartTraffic {

// The one line end the traffic view, and so the traffic file, uses.
inline const QString kLineEnd = QStringLiteral("\n");

// What the traffic view holds at most: the newest part of the session, so that its memory stays
// flat however long a capture runs, with lines of any length. The whole session is kept in a
// sessionFile.
inline constexpr qsizetype kShownLines = 100000;
inline constexpr qsizetype kShownCharacters = 2000000;

// Received text as the view shows it: backslash-n backslash-r, then backslash-n, then
// backslash-r, each made a line end; everything else as delivered.
QString shownFromReceived(const QString& received);

// Received text arrives in batches cut wherever the reads fell, so a sequence can be cut in two.
// The end of a batch that may begin a sequence is held back and shown with the next batch, so
// the view shows what one batch of the whole text would show.
class receivedText {
 public:
  // What the view shows of the batch now.
  QString take(const QString& batch);
  // What is still held, as shown when nothing completes it; held no more afterwards.
  QString flush();
  bool holding() const { return !held_.isEmpty(); }
  void clear() { held_.clear(); }

 private:
  QString held_;
};

// The whole session's traffic as the view was given it, in a temporary file of the system's temp
// folder: made with the first text, removed by clear() and with the object (and by the system when
// the program ends in any other way, where the file system lets the file go without a name). A
// write that fails leaves the file as it was before it and ends the keeping until clear().
class sessionFile {
 public:
  sessionFile();
  ~sessionFile();
  sessionFile(const sessionFile&) = delete;
  sessionFile& operator=(const sessionFile&) = delete;

  void append(const QString& text);
  // Writes everything kept to `out`; false when reading or writing failed.
  bool copyTo(QIODevice& out) const;
  void clear();

  bool failed() const { return !error_.isEmpty(); }
  // The folder the session was kept in (or was to be), and why keeping it failed.
  QString failedPath() const { return failedPath_; }
  QString errorString() const { return error_; }

 private:
  class unbufferedFile;
  std::unique_ptr<unbufferedFile> file_;
  QString folder_;  // the file's
  QString failedPath_;
  QString error_;
};

}  // namespace uartTraffic
