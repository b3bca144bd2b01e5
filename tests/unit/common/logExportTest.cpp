// Saving a log too large to write while the GUI thread waits.
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QIODevice>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/widgets/WidgetServices.h"
#include "support/RecordingServices.h"
#include "support/fileBytes.h"
#include "ui/common/logExport.h"

namespace {

// The writer holds after its first piece until the progress has been told of it: meanwhile the
// calling thread runs its events. Let go, it finishes the file; cancelled, it leaves none.
TEST(logExportTest, TheCallingThreadRunsItsEventsWhileTheFileIsWrittenAndACancelLeavesNoFile) {
  RecordingServices services;
  QTemporaryDir dir;
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "let go");
    const QString path = dir.filePath(cancel ? QStringLiteral("cancelled.txt") : QStringLiteral("written.txt"));
    services.saveAnswers.push_back(path);
    bool eventRan = false;
    QTimer::singleShot(0, [&] { eventRan = true; });
    std::atomic<bool> letGo{false};
    QList<qint64> told;
    services.onProgress = [&](qint64 done, qint64 total) {
      EXPECT_EQ(total, 10);
      told << done;
      if (done < 5) return true;
      EXPECT_TRUE(eventRan);
      letGo = !cancel;
      return !cancel;
    };
    const bool saved = logExport::saveLogInBackground(
        QStringLiteral("Save"), QStringLiteral("Log"), QStringLiteral("Saving..."), 10,
        [&](QIODevice& file, const std::function<bool(qint64)>& going, QString&) {
          if (!logExport::writeAll(file, "01234")) return logExport::pieceWrite::failed;
          // Bounded, so that a writer on the calling thread fails the test instead of hanging it.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          bool goingOn = true;
          while (!letGo && (goingOn = going(5)) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          if (!goingOn) return logExport::pieceWrite::cancelled;
          if (!logExport::writeAll(file, "56789")) return logExport::pieceWrite::failed;
          return going(10) ? logExport::pieceWrite::written : logExport::pieceWrite::cancelled;
        });
    EXPECT_EQ(saved, !cancel);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.first(), 0);
    EXPECT_TRUE(told.contains(5));
    EXPECT_EQ(QFile::exists(path), !cancel);
    if (!cancel) {
      EXPECT_EQ(fileBytes(path), "0123456789");
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"written.txt"});
  EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
}

// Counts the times a widget is shown.
class showings : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++count;
    return false;
  }
};

// The real progress window, its Cancel pressed once the last piece has been written, while the
// file is brought to disk: no file is put in place (an older one of the name stays as it was),
// and the window stays closed while the save ends.
TEST(logExportTest, ACancelBeforeTheFileIsInPlaceLeavesNoneAndTheWindowClosed) {
  class answering : public WidgetServices {
   public:
    QString path;
    QStringList messages;
    QString saveFileName(const QString&, const QString&, const QString&, const QStringList&) override {
      return path;
    }
    void messageBox(const QString& text) override { messages << text; }
  } services;
  const ScopedServices installed(services);
  QTemporaryDir dir;
  services.path = dir.filePath(QStringLiteral("Log.txt"));
  {
    QFile old(services.path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  std::atomic<bool> allWritten{false};
  bool cancelPressed = false;
  showings shownAfterCancel;
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    QProgressDialog* dialog = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QProgressDialog*>(window)) dialog = found;
    }
    if (cancelPressed || !allWritten || !dialog || !dialog->isVisible()) return;
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    cancelPressed = true;
    EXPECT_FALSE(dialog->isVisible());
    dialog->installEventFilter(&shownAfterCancel);
  });
  press.start(5);
  const bool saved = logExport::saveLogInBackground(
      QStringLiteral("Save"), QStringLiteral("Log"), QStringLiteral("Saving..."), 1000,
      [&](QIODevice& file, const std::function<bool(qint64)>& going, QString&) {
        if (!logExport::writeAll(file, "new")) return logExport::pieceWrite::failed;
        allWritten = true;
        // Bounded, so that a Cancel that never comes fails the test instead of hanging it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (going(3) && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Every piece went out before the Cancel: the write itself has nothing to stop.
        return logExport::pieceWrite::written;
      });
  EXPECT_TRUE(cancelPressed);
  EXPECT_FALSE(saved);
  EXPECT_EQ(shownAfterCancel.count, 0) << "the progress window showed again after Cancel";
  EXPECT_EQ(fileBytes(services.path), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Log.txt"});
  EXPECT_TRUE(services.messages.isEmpty()) << services.messages.join('\n').toStdString();
}

}  // namespace
