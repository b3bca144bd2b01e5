// bench_i2clog: 100,000 rows appended to the I2C transaction log through the keyed update the
// adapter's replies use, then the log saved. Appending must not slow down as the log grows (the
// last 10,000 rows may take at most 1.5 times as long as the first 10,000), and the save must take
// under half a second.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

#include "platform/Services.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "ui/common/enhanceTextField.h"
#include "ui/i2c/I2CLogFile.h"
#include "ui/common/logExport.h"
#include "ui/main/MainWindow.h"

namespace {

constexpr int kRows = 100000;
constexpr int kSlice = 10000;
constexpr double kMaxGrowth = 1.5;
constexpr double kMaxSaveSeconds = 0.5;

// The main window with an adapter that holds the bytes of a reply, as the reply handler leaves it.
class BenchWindow : public MainWindow {
 public:
  std::shared_ptr<tarvoHostAdapter> adapter =
      std::make_shared<tarvoHostAdapter>(QStringLiteral("ttyACM90"), QStringLiteral("1.0"));
  serialQueue queue;
  serialQueue& commandQueue() override { return queue; }
  std::shared_ptr<tarvoHostAdapter> tarvo() const override { return adapter; }
};

// No message may interrupt the run; one would mean a row was refused.
class QuietServices : public Services {
 public:
  int messages = 0;
  void messageBox(const QString&) override { ++messages; }
  bool twoButtonDialog(const QString&, const QString&, const QString&, DialogIcon) override { return false; }
  void openUrl(const QUrl&) override {}
  QString saveFileName(const QString&, const QString&, const QString&, const QStringList&) override { return {}; }
  void sleepGui(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QuietServices services;
  Services::setInstance(&services);
  BenchWindow window;
  window.tabMain->setCurrentWidget(window.lstI2CTransactionLog->parentWidget());  // the log in view
  window.show();
  window.txtI2CTargetDeviceAddress->setText(QStringLiteral("0x50"));
  window.adapter->receivedBytesI2C = QStringList{"A5", "5A", "01", "02", "03", "04", "05", "06"};

  QList<double> sliceMs;
  QElapsedTimer slice;
  slice.start();
  for (int row = 1; row <= kRows; ++row) {
    window.updateI2CPanel(QStringLiteral("RXDBytes"), 1);
    if (row % kSlice == 0) {
      QApplication::processEvents();  // the view catches up as it would between replies
      sliceMs << slice.nsecsElapsed() / 1e6;
      slice.restart();
    }
  }
  const int rows = window.lstI2CTransactionLog->topLevelItemCount();

  // For information: replies with the view brought up to date after each, as in use; the list
  // then lays out all its rows again once per reply.
  constexpr int kReplies = 20;
  QElapsedTimer reply;
  reply.start();
  for (int i = 0; i < kReplies; ++i) {
    window.updateI2CPanel(QStringLiteral("RXDBytes"), 1);
    QApplication::processEvents();
  }
  const double replyMs = reply.nsecsElapsed() / 1e6 / kReplies;

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("I2CLog.csv"));
  const int savedRows = window.lstI2CTransactionLog->topLevelItemCount();
  QElapsedTimer save;
  save.start();
  QString error;
  const bool saved = logExport::writeFile(path, I2CLogFile::content(*window.lstI2CTransactionLog), &error);
  const double saveSeconds = save.nsecsElapsed() / 1e9;
  const qint64 bytes = QFile(path).size();

  const double growth = sliceMs.last() / sliceMs.first();
  std::printf("rows appended: %d (messages: %d)\n", rows, services.messages);
  std::printf("append, per 10,000 rows (ms):");
  for (double ms : sliceMs) std::printf(" %.1f", ms);
  std::printf("\nlast 10,000 / first 10,000: %.2f (limit %.2f)\n", growth, kMaxGrowth);
  std::printf("one reply at %d rows with the view updated: %.1f ms\n", rows, replyMs);
  std::printf("save of %d rows: %.3f s, %lld bytes (limit %.2f s)%s\n", savedRows, saveSeconds, static_cast<long long>(bytes),
              kMaxSaveSeconds, saved ? "" : qPrintable(QStringLiteral(" FAILED: ") + error));
  const bool pass = rows == kRows && services.messages == 0 && saved && growth <= kMaxGrowth && saveSeconds < kMaxSaveSeconds;
  std::printf("%s\n", pass ? "PASS" : "FAIL");
  Services::setInstance(nullptr);
  return pass ? 0 : 1;
}
