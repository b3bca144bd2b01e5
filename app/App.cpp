#include "app/App.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <optional>
#include <utility>

#include <syslog.h>

std::atomic<bool> App::isExit{false};

namespace {

std::function<void()>& shutdownHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void(int)>& loopExit() {
  static std::function<void(int)> exitLoop;
  return exitLoop;
}

bool quitting = false;
QList<App::QuitHold*> quitHolds;
std::optional<int> heldQuit;  // the quit asked while a hold lived

// Watches the main window's close; a close that went through (the window is gone or hidden once
// the event has been handled) ends the program.
class CloseWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      const QPointer<QWidget> window = static_cast<QWidget*>(watched);
      QTimer::singleShot(0, this, [window] {
        if (!window || !window->isVisible()) App::quit(0);
      });
    }
    return false;
  }
};

// The build date as the platform stores it: seconds since 1 January 1904, 00:00:00.
constexpr qint64 kBuildDateSince1904 = 3672650785LL;
// Seconds from 1904-01-01 to 1970-01-01.
constexpr qint64 kEpoch1904To1970 = 2082844800LL;

}  // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Orvanta"));
  setApplicationVersion(VersionString());
  // The main window decides when the program ends: the splash may close while the main window
  // is still hidden, which must not end the program.
  setQuitOnLastWindowClosed(false);
}

App::~App() = default;

App* App::instance() { return qobject_cast<App*>(QCoreApplication::instance()); }

QString App::LongVersion() { return QStringLiteral("Copyright \u00A9 2020 Tarvo. All rights reserved."); }

QString App::VersionString() {
  return QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}

QDateTime App::BuildDate() {
  return QDateTime::fromSecsSinceEpoch(kBuildDateSince1904 - kEpoch1904To1970, QTimeZone::utc());
}

void App::DebugLog(const QString& message) {
  if constexpr (kDebugLog) {
    syslog(LOG_DEBUG, "[TARVO] %s", message.toUtf8().constData());
  }
}

void App::quit(int code) {
  if (quitting) return;
  if (!quitHolds.isEmpty()) {
    if (!heldQuit) heldQuit = code;
    for (QuitHold* hold : QList(quitHolds)) hold->quitWaits_();
    return;
  }
  quitting = true;
  // Closing runs each window's own close handling; the main window's sets isExit.
  QList<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Popup && type != Qt::ToolTip) windows.append(window);
  }
  for (const QPointer<QWidget>& window : windows) {
    if (window) window->close();
  }
  // The worker must see the stop request before it is joined, whoever closed what.
  isExit = true;
  if (auto& hook = shutdownHook()) hook();
  if (auto& exitLoop = loopExit()) {
    exitLoop(code);
  } else {
    QCoreApplication::exit(code);
  }
}

App::QuitHold::QuitHold(std::function<void()> quitWaits) : quitWaits_(std::move(quitWaits)) {
  quitHolds.append(this);
}

App::QuitHold::~QuitHold() {
  quitHolds.removeOne(this);
  if (!quitHolds.isEmpty() || !heldQuit) return;
  const int code = *std::exchange(heldQuit, std::nullopt);
  QTimer::singleShot(0, QCoreApplication::instance(), [code] { App::quit(code); });
}

bool App::quitHeld() { return !quitHolds.isEmpty(); }

void App::quitWhenClosed(QWidget* mainWindow) { mainWindow->installEventFilter(new CloseWatch(mainWindow)); }

void App::setShutdownHook(std::function<void()> hook) { shutdownHook() = std::move(hook); }

bool App::isQuitting() { return quitting; }

void App::setLoopExitForTests(std::function<void(int)> exitLoop) { loopExit() = std::move(exitLoop); }

void App::resetQuitStateForTests() {
  quitting = false;
  heldQuit.reset();
}

const QList<FileType>& tarvoFileSet::all() {
  static const QList<FileType> types = [] {
    QList<FileType> list;
    FileType hex;
    hex.name = QStringLiteral("Intel HEX");
    hex.extensions = {QStringLiteral(".hex")};
    hex.imported = true;
    hex.conformsTo = {QString(), QStringLiteral("public.data")};
    list.append(hex);
    return list;
  }();
  return types;
}

const FileType& tarvoFileSet::HEX() { return all().front(); }
