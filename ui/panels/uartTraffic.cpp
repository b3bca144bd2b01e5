#include "ui/panels/uartTraffic.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "ui/panels/logTextView.h"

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

QString shownLines::take(const QString& text) {
  QString shown;
  qsizetype copied = 0;  // text before this is in `shown`
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (logTextView::endsLine(c)) {
      column_ = 0;
      continue;
    }
    if (column_ >= kShownLineWidth && !c.isLowSurrogate()) {
      shown += QStringView(text).mid(copied, i - copied);
      shown += kLineEnd;
      copied = i;
      column_ = 0;
    }
    ++column_;
  }
  if (copied == 0) return text;
  shown += QStringView(text).mid(copied);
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

bool sessionFile::open() {
  // The cache folder is on disk; the temp folder is often held in memory, where a long capture
  // would take as much memory as it holds.
  struct place {
    QString folder;
    QString named;  // the folder as the user set it, for a message
  };
  // A temp folder that does not exist reads as none, which would put the file in the working folder.
  const place places[] = {{QStandardPaths::writableLocation(QStandardPaths::CacheLocation), QString()},
                          {QDir::tempPath(), qEnvironmentVariable("TMPDIR")}};
  for (const auto& [folder, named] : places) {
    if (folder.isEmpty()) {
      failedPath_ = named;
      error_ = QStringLiteral("the folder does not exist");
      continue;
    }
    if (!QDir().mkpath(folder)) {
      failedPath_ = folder;
      error_ = QStringLiteral("the folder cannot be made");
      continue;
    }
    auto file = std::make_unique<unbufferedFile>(QDir(folder).filePath(QStringLiteral("orvanta-uart-XXXXXX.txt")));
    if (file->openUnbuffered()) {
      file_ = std::move(file);
      folder_ = folder;
      failedPath_.clear();
      error_.clear();
      return true;
    }
    failedPath_ = folder;
    error_ = file->errorString();
  }
  return false;
}

void sessionFile::append(const QString& text) {
  if (failed() || text.isEmpty()) return;
  if (!file_ && !open()) return;
  const QByteArray bytes = text.toUtf8();
  const qint64 before = file_->size();
  if (!logExport::writeAll(*file_, bytes)) {
    // Where the system lets it, the file has no name in the folder (asking for one would give it one).
    failedPath_ = folder_;
    error_ = file_->errorString();
    // What is kept ends with a whole append.
    file_->resize(before);
    file_->seek(before);
  }
}

sessionFile::keptPart sessionFile::kept() const {
  if (!file_) return {-1, 0};
  // Without a descriptor of its own the copy fails, rather than pass for an empty session. Not
  // handed to a program started meanwhile (a browser), which would keep the capture's disk space.
  return {::fcntl(file_->handle(), F_DUPFD_CLOEXEC, 0), file_->size()};
}

sessionFile::keptPart::keptPart(keptPart&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }

sessionFile::keptPart::~keptPart() {
  if (fd_ >= 0) ::close(fd_);
}

logExport::pieceWrite sessionFile::keptPart::copyTo(QIODevice& out, const std::function<bool(qint64 done)>& pause,
                                                    QString& readError) const {
  // Small enough that a cancel ends the copy at once.
  constexpr qint64 kPiece = 256 * 1024;
  QByteArray piece(kPiece, Qt::Uninitialized);
  for (qint64 done = 0; done < size_;) {
    // Read at an offset of its own: appends go on at the file's end meanwhile.
    const ssize_t got = ::pread(fd_, piece.data(), size_t(std::min(kPiece, size_ - done)), done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError = QString::fromLocal8Bit(std::strerror(errno));
    if (got <= 0 || !logExport::writeAll(out, piece.constData(), got)) return logExport::pieceWrite::failed;
    done += got;
    if (!pause(done)) return logExport::pieceWrite::cancelled;
  }
  return logExport::pieceWrite::written;
}

void sessionFile::clear() {
  file_.reset();  // removes the file
  failedPath_.clear();
  error_.clear();
}

}  // namespace uartTraffic
