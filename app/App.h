#pragma once

#include <QApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The one application object. Everything the rest of the program reads from it (version data,
// the exit flag, the debug log) is static, so code and tests that run under a plain
// QApplication reach the same values.
class App : public QApplication {
  Q_OBJECT
 public:
  App(int& argc, char** argv);
  ~App() override;

  // The registered application object, or null when the running application is not an App.
  static App* instance();

  // Version record; set once and only read afterwards.
  static constexpr int MajorVersion = 1;
  static constexpr int MinorVersion = 1;
  static constexpr int BugVersion = 0;
  static constexpr int NonReleaseVersion = 101;
  static constexpr int StageCode = 0;
  static QString LongVersion();
  static QString ShortVersion() { return {}; }
  static QString PackageInfo() { return {}; }
  static QString Copyright() { return LongVersion(); }
  // "1.1.0": major, minor and patch joined by ".".
  static QString VersionString();

  // The build's own date (18 May 2020 12:46:25 UTC), never today's; a fresh object per call.
  static QDateTime BuildDate();

  // Stop request for the serial worker: set once, when the main window closes.
  static std::atomic<bool> isExit;

  // Diagnostics are switched off at build time: nothing is written, whatever the message.
  static constexpr bool kDebugLog = false;
  static void DebugLog(const QString& message);

  // The single way out of the program (menu Quit, the Exit button, a deferred "EXIT", the main
  // window's own close): closes every top-level window, so the main window's close handler runs,
  // then runs the shutdown hook (which joins the serial worker), then leaves the event loop with
  // `code`. Safe to call again while a quit is in progress; later calls do nothing. While a
  // QuitHold lives, it only remembers the quit (the first code asked) and tells the holds.
  static void quit(int code = 0);
  // Held by work that must end before the program does (a save under way). A quit asked meanwhile
  // calls `quitWaits` of every hold and runs once the last hold has gone, from the event loop, so
  // after the handler that held it has returned.
  class QuitHold {
   public:
    explicit QuitHold(std::function<void()> quitWaits);
    ~QuitHold();
    QuitHold(const QuitHold&) = delete;
    QuitHold& operator=(const QuitHold&) = delete;

   private:
    friend class App;
    std::function<void()> quitWaits_;
  };
  // Whether a QuitHold lives.
  static bool quitHeld();
  // Makes closing that window by any means (its close button included) run quit() once the close
  // has gone through.
  static void quitWhenClosed(QWidget* mainWindow);
  // Installed by whoever owns the worker; run once by quit() after the windows are closed.
  static void setShutdownHook(std::function<void()> hook);
  // Whether quit() has run; lets a close handler tell a program exit from a plain window close.
  static bool isQuitting();
  // For tests only: quit() leaves the event loop through `exitLoop` instead of
  // QCoreApplication::exit, whose stop request would also end every later nested loop of the test
  // program. Empty restores the real exit.
  static void setLoopExitForTests(std::function<void(int code)> exitLoop);
  // For tests only: forget a finished quit so the next test can run one.
  static void resetQuitStateForTests();
};

// One file type the program knows by name; registered at start and otherwise unused.
struct FileType {
  QString name;
  QStringList extensions;
  QString macType;
  QString macCreator;
  QString mimeType;
  bool imported = false;
  QStringList conformsTo;
};

// The program's file-type set: one type, Intel HEX.
class tarvoFileSet {
 public:
  static const FileType& HEX();
  static const QList<FileType>& all();
};
