#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

// While it lives, the system temp folder of this process (QDir::tempPath()) is `path`, which need
// not exist; what was set before comes back afterwards.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const QString& path) : had_(qEnvironmentVariableIsSet("TMPDIR")), saved_(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", path.toLocal8Bit());
  }
  ~ScopedTempFolder() {
    if (had_) {
      qputenv("TMPDIR", saved_);
    } else {
      qunsetenv("TMPDIR");
    }
  }
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

  // How many files in `folder` this process holds open, named or not (a temporary file may have
  // no name in its folder until one is asked for).
  static int openFiles(const QString& folder) {
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : descriptors.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
      if (fd.symLinkTarget().startsWith(folder + QLatin1Char('/'))) ++count;
    }
    return count;
  }

 private:
  bool had_;
  QByteArray saved_;
};
