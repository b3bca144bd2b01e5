#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "ui/common/logExport.h"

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

// The longest line the view shows. The view lays a line out again whenever text is added to it,
// so a line that never ends would make every append cost more than the last.
inline constexpr qsizetype kShownLineWidth = 1024;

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

// Breaks lines longer than kShownLineWidth for the view only: a line end goes in after every
// kShownLineWidth characters of one line (never inside a character of two code units).
class shownLines {
 public:
  // `text` as the view shows it, following on from everything taken since the last clear().
  QString take(const QString& text);
  void clear() { column_ = 0; }

 private:
  qsizetype column_ = 0;  // characters on the view's last line
};

// The whole session's traffic as the view was given it, in a file of the user's cache folder (or,
// when that cannot be written, of the system's temp folder, which is often held in memory): made
// with the first text, removed by clear() and with the object (and by the system when the program
// ends in any other way, where the file system lets the file go without a name). A write that
// fails leaves the file as it was before it and ends the keeping until clear().
class sessionFile {
 public:
  sessionFile();
  ~sessionFile();
  sessionFile(const sessionFile&) = delete;
  sessionFile& operator=(const sessionFile&) = delete;

  void append(const QString& text);
  void clear();

  // What was kept when it was taken. It stays readable, as it was, while keeping goes on and
  // after clear().
  class keptPart {
   public:
    keptPart(int fd, qint64 size) : fd_(fd), size_(size) {}
    keptPart(keptPart&& other) noexcept;
    keptPart& operator=(keptPart&&) = delete;
    ~keptPart();
    qint64 size() const { return size_; }
    // Writes it to `out` piece by piece, on any thread; after each piece `pause(done)` is told
    // the bytes written so far, and cancels the copy by returning false. A read that fails gives
    // the system's reason in `readError`.
    logExport::pieceWrite copyTo(QIODevice& out, const std::function<bool(qint64 done)>& pause,
                                 QString& readError) const;

   private:
    int fd_;  // a descriptor of its own, or -1 when nothing was kept
    qint64 size_;
  };
  keptPart kept() const;

  bool failed() const { return !error_.isEmpty(); }
  // The folder the session was kept in (or was to be), and why keeping it failed.
  QString failedPath() const { return failedPath_; }
  QString errorString() const { return error_; }

 private:
  class unbufferedFile;
  bool open();

  std::unique_ptr<unbufferedFile> file_;
  QString folder_;  // the file's
  QString failedPath_;
  QString error_;
};

}  // namespace uartTraffic
