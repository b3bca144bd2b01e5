// bench_spilog: 10,000 SPI log records appended to the shown SPI log, the way the reply handler
// appends each one (the record, then the line the text ends on, then the scroll position).
// Prints the time of every block of 1,000 records and the ratio of the last block to the first
// (goal: at most 1.5, so appending does not slow down as the log grows), then the time to make
// the log file of all records.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <vector>

#include "protocol/replyGrammar.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/spiLogExport.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  MainWindow window;
  window.tabMain->setCurrentIndex(2);  // the SPI page, so the log is laid out as a user sees it
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fprintf(stderr, "bench_spilog: the window was not shown\n");
    return 1;
  }

  constexpr int kRecords = 10000;
  constexpr int kBlock = 1000;
  const QString tx = QStringLiteral("0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08");
  const QString rx = QStringLiteral("A5 5A A5 5A A5 5A A5 5A");
  std::vector<double> blockMs;
  QElapsedTimer block;
  block.start();
  for (int i = 1; i <= kRecords; ++i) {
    const QString record = QStringLiteral("Time: ") + replyGrammar::timeText() + QStringLiteral("\nCS: ") +
                           window.spiChipSelectText() + QStringLiteral("\nTX (MOSI): ") + tx +
                           QStringLiteral("\nRX (MISO): ") + rx + QStringLiteral("\n\n");
    window.appendSPILog(record);
    const int last = window.spiLogLineOfPosition(int(window.spiLogText().size()));
    window.setSPILogScrollTop(last > 5 ? last - 5 : 0);
    if (i % 50 == 0) QCoreApplication::processEvents();  // paints between replies, as the program does
    if (i % kBlock == 0) {
      blockMs.push_back(double(block.nsecsElapsed()) / 1e6);
      block.restart();
    }
  }

  std::printf("records per block: %d\n", kBlock);
  for (std::size_t b = 0; b < blockMs.size(); ++b) {
    std::printf("block %2zu: %8.1f ms\n", b + 1, blockMs[b]);
  }
  const double ratio = blockMs.back() / blockMs.front();
  std::printf("last block / first block: %.2f (goal <= 1.50) %s\n", ratio, ratio <= 1.5 ? "ok" : "MISSED");

  QElapsedTimer save;
  save.start();
  const QByteArray file = spiLogExport::fileText(window.spiLogText()).toUtf8();
  std::printf("log file of %d records: %lld bytes made in %.1f ms\n", kRecords, qint64(file.size()),
              double(save.nsecsElapsed()) / 1e6);
  return ratio <= 1.5 ? 0 : 1;
}
