#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

// While it lives, the folder the environment variable `name` names for this process is `path`,
// which need not exist; what was set before comes back afterwards.
class ScopedFolderVariable {
 public:
  ScopedFolderVariable(const char* name, const QString& path)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {
    qputenv(name, path.toLocal8Bit());
  }
  ~ScopedFolderVariable() {
    if (had_) {
      qputenv(name_, saved_);
    } else {
      qunsetenv(name_);
    }
  }
  ScopedFolderVariable(const ScopedFolderVariable&) = delete;
  ScopedFolderVariable& operator=(const ScopedFolderVariable&) = delete;

  // How many files in `folder` or below it this process holds open, named or not (a temporary
  // file may have no name in its folder until one is asked for).
  static int openFiles(const QString& folder) {
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : descriptors.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
      if (fd.symLinkTarget().startsWith(folder + QLatin1Char('/'))) ++count;
    }
    return count;
  }

 private:
  const char* name_;
  bool had_;
  QByteArray saved_;
};

// The system temp folder (QDir::tempPath()).
class ScopedTempFolder : public ScopedFolderVariable {
 public:
  explicit ScopedTempFolder(const QString& path) : ScopedFolderVariable("TMPDIR", path) {}
};

// The user's cache folder: the program's own cache folder is a folder below it.
class ScopedCacheFolder : public ScopedFolderVariable {
 public:
  explicit ScopedCacheFolder(const QString& path) : ScopedFolderVariable("XDG_CACHE_HOME", path) {}
};
