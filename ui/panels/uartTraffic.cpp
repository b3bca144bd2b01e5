#include "ui/panels/uartTraffic.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <array>

namespace uartTraffic {

QString shownFromReceived(const QString& received) {
  QString shown = received;
  shown.replace(QStringLiteral(R"(\n\r)"), kLineEnd);
  shown.replace(QStringLiteral(R"(\n)"), kLineEnd);
  shown.replace(QStringLiteral(R"(\r)"), kLineEnd);
  return shown;
}

QString receivedText::take(const QString& batch) {
  QString text = held_ + batch;
  held_.clear();
  // The starts of a sequence, longest first.
  static const std::array<QString, 3> starts{QStringLiteral(R"(\n\)"), QStringLiteral(R"(\n)"),
                                             QStringLiteral(R"(\)")};
  for (const QString& start : starts) {
    if (text.endsWith(start)) {
      held_ = text.right(start.size());
      text.chop(start.size());
      break;
    }
  }
  return shownFromReceived(text);
}

QString receivedText::flush() {
  const QString shown = shownFromReceived(held_);
  held_.clear();
  return shown;
}

// Unbuffered, so that a full disk shows at the write that meets it.
class sessionFile::unbufferedFile : public QTemporaryFile {
 public:
  using QTemporaryFile::QTemporaryFile;
  bool openUnbuffered() { return open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

sessionFile::sessionFile() = default;

sessionFile::~sessionFile() = default;

void sessionFile::append(const QString& text) {
  if (failed() || text.isEmpty()) return;
  if (!file_) {
    // A temp folder that does not exist reads as none, which would put the file in the working folder.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
      failedPath_ = qEnvironmentVariable("TMPDIR");
      error_ = QStringLiteral("the temporary folder does not exist");
      return;
    }
    file_ = std::make_unique<unbufferedFile>(QDir(folder).filePath(QStringLiteral("orvanta-uart-XXXXXX.txt")));
    folder_ = folder;
    if (!file_->openUnbuffered()) {
      failedPath_ = folder;
      error_ = file_->errorString();
      file_.reset();
      return;
    }
  }
  const QByteArray bytes = text.toUtf8();
  const qint64 before = file_->size();
  if (file_->write(bytes) != bytes.size()) {
    // Where the system lets it, the file has no name in the folder (asking for one would give it one).
    failedPath_ = folder_;
    error_ = file_->errorString();
    // What is kept ends with a whole append.
    file_->resize(before);
    file_->seek(before);
  }
}

bool sessionFile::copyTo(QIODevice& out) const {
  if (!file_) return true;
  const qint64 end = file_->size();
  if (!file_->seek(0)) return false;
  constexpr qint64 kChunk = 1 << 20;
  bool copied = true;
  for (qint64 done = 0; copied && done < end;) {
    const QByteArray chunk = file_->read(std::min(kChunk, end - done));
    copied = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    done += chunk.size();
  }
  // Appends go on at the end.
  return file_->seek(end) && copied;
}

void sessionFile::clear() {
  file_.reset();  // removes the file
  failedPath_.clear();
  error_.clear();
}

}  // namespace uartTraffic
