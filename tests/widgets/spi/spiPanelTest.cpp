// The SPI tab without an adapter: the transfer field's checks, the log as records are appended,
// and the log file.
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "support/FileSizeLimit.h"
#include "support/fileBytes.h"
#include "support/RecordingServices.h"
#include "ui/main/MainWindow.h"

namespace {

// Each record holds five line breaks, four after its lines and one blank line, so it takes five
// lines of the log.
QString record(const QString& time, const QString& cs, const QString& tx, const QString& rx) {
  return "Time: " + time + "\nCS: " + cs + "\nTX (MOSI): " + tx + "\nRX (MISO): " + rx + "\n\n";
}

class spiPanelTest : public ::testing::Test {
 protected:
  RecordingServices services;
  // Members are constructed in order, so the recording services exist before the window is built.
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
  QTemporaryDir dir;

  // Appends a record the way the reply handler does: the record, then the scroll position from
  // the line the text ends on.
  void appendRecord(const QString& text) {
    window->appendSPILog(text);
    // The scroll top is set five lines above the line the text ends on, which is the new record's
    // "Time:" line; near the top it stays 0.
    const int last = window->spiLogLineOfPosition(int(window->spiLogText().size()));
    window->setSPILogScrollTop(last > 5 ? last - 5 : 0);
  }
};

TEST_F(spiPanelTest, TransferTextIsCheckedEvenWithoutAnAdapter) {
  window->txtSPITransfer->setPlainText(QStringLiteral("01 100"));
  window->btnSPITransfer_Action();
  // 100 is read as hexadecimal, so the message shows 0x100 and its decimal 256.
  EXPECT_EQ(services.messages, QStringList{"Out of byte range (0-FF): 0x100 (256)"});
  window->txtSPITransfer->setPlainText(QStringLiteral("01\n+RESET"));
  window->btnSPITransfer_Action();
  ASSERT_EQ(services.messages.size(), 2);
  EXPECT_EQ(services.messages.at(1),
            "Only hexadecimal bytes separated by blanks or commas can be transferred: \"+\" is not allowed.");
  // Good bytes without an adapter: nothing to say, and the field keeps its text.
  window->txtSPITransfer->setPlainText(QStringLiteral("01 02"));
  window->btnSPITransfer_Action();
  EXPECT_EQ(services.messages.size(), 2);
  EXPECT_EQ(window->txtSPITransfer->toPlainText(), "01 02");
}

TEST_F(spiPanelTest, TypedKeysReachTheFieldOnlyThroughTheByteListFilter) {
  // A disabled group box disables its children, so it is enabled for the field to accept keys.
  window->gpbSPITransfer->setEnabled(true);
  window->txtSPITransfer->setFocus();
  QTest::keyClicks(window->txtSPITransfer, QStringLiteral("1f,g 0X2"));
  QTest::keyClick(window->txtSPITransfer, Qt::Key_Return);
  // Of the keys typed, the field keeps "1f 0X2": the comma, the "g" and Return leave no trace.
  EXPECT_EQ(window->txtSPITransfer->toPlainText(), "1f 0X2");
}

TEST_F(spiPanelTest, EachRecordScrollsItsTimeLineToTheTop) {
  appendRecord(record("T1", "SS0/IO0", "01", "AA"));
  EXPECT_EQ(window->spiLogText(), record("T1", "SS0/IO0", "01", "AA"));
  EXPECT_EQ(window->spiLogLineOfPosition(int(window->spiLogText().size())), 5);
  EXPECT_EQ(window->txtSPITransactionLog->verticalScrollBar()->value(), 0);
  for (int i = 2; i <= 30; ++i) appendRecord(record("T" + QString::number(i), "SS0/IO0", "01", "AA"));
  const int top = window->txtSPITransactionLog->verticalScrollBar()->value();
  EXPECT_EQ(top, 30 * 5 - 5);
  EXPECT_EQ(window->txtSPITransactionLog->document()->findBlockByNumber(top).text(), "Time: T30");
  // Received data with a CR LF of its own: the kept text keeps it; the line count follows the view.
  appendRecord(record("T31", "SS0/IO0", "01", "AA\r\nBB"));
  EXPECT_TRUE(window->spiLogText().endsWith("RX (MISO): AA\r\nBB\n\n"));
  // The count of lines here comes from the view's blocks, which may differ from counting '\n' in
  // the kept text.
  EXPECT_EQ(window->spiLogLineOfPosition(int(window->spiLogText().size())),
            window->txtSPITransactionLog->document()->blockCount() - 1);
}

TEST_F(spiPanelTest, AppendsDoNotGrowAnUndoHistory) {
  appendRecord(record("T1", "SS0/IO0", "01", "AA"));
  EXPECT_FALSE(window->txtSPITransactionLog->document()->isUndoAvailable());
  EXPECT_FALSE(window->txtSPITransactionLog->isUndoRedoEnabled());
}

TEST_F(spiPanelTest, SavedFileMatchesTheFixtureWhicheverTypeIsChosen) {
  appendRecord(record("2026-12-14 09:00:00", "SS0/IO0", "0x01 0x02", "0xA5 0x5A"));
  appendRecord(record("2026-12-14 09:00:01", "SS1/IO1", "1f,20,ff", "1F 20 FF"));
  appendRecord(record("2026-12-14 09:00:02", "SS0/IO0", "", ""));
  const QByteArray expected = fileBytes(QStringLiteral(ORVANTA_TEST_SOURCE_DIR "/widgets/spi/SPILog.expected.csv"));
  // The file chosen as .txt and the one chosen as .csv must both match the same fixture bytes.
  for (const QString name : {"SPILog.txt", "SPILog.csv"}) {
    // Each save pops the next queued answer as the path chosen in the save dialog.
    services.saveAnswers.push_back(dir.filePath(name));
    window->btnSPISaveLog_Action();
    EXPECT_EQ(fileBytes(dir.filePath(name)), expected) << name.toStdString();
  }
  ASSERT_EQ(services.saveDialogs.size(), 2);
  EXPECT_EQ(services.saveDialogs.at(0).title, "Save SPI Transaction Log As...");
  EXPECT_EQ(services.saveDialogs.at(0).suggestedName, "SPILog");
  EXPECT_EQ(services.saveDialogs.at(0).filters, (QStringList{"Text File (*.txt)", "CSV File (*.csv)"}));
  EXPECT_TRUE(services.messages.isEmpty());
  // Saving changes nothing in the log.
  EXPECT_EQ(window->spiLogText().count("Time: "), 3);
}

TEST_F(spiPanelTest, ClearEmptiesTheLogAndASaveThenWritesTheHeaderAlone) {
  appendRecord(record("T1", "SS0/IO0", "01", "AA"));
  window->txtSPITransfer->setPlainText(QStringLiteral("01"));
  window->btnSPIClearLog_Action();
  EXPECT_EQ(window->spiLogText(), QString());
  EXPECT_EQ(window->txtSPITransactionLog->toPlainText(), QString());
  EXPECT_EQ(window->txtSPITransfer->toPlainText(), "01");
  window->btnSPITransferClear_Action();
  EXPECT_EQ(window->txtSPITransfer->toPlainText(), QString());
  services.saveAnswers.push_back(dir.filePath(QStringLiteral("empty.csv")));
  window->btnSPISaveLog_Action();
  // An empty log still writes the header line.
  EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("empty.csv"))), "Time, CS, TX(MOSI), RX (MISO)\n");
}

TEST_F(spiPanelTest, CancelledOrFailedSaveLeavesFilesAsTheyWere) {
  appendRecord(record("T1", "SS0/IO0", "01", "AA"));
  // No queued answer means the dialog returns nothing, so no file is written and no message
  // appears.
  window->btnSPISaveLog_Action();  // cancelled: no answer
  EXPECT_TRUE(services.messages.isEmpty());
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

  // The new content cannot be written whole: the file size limit stops it half way.
  const QString path = dir.filePath(QStringLiteral("SPILog.csv"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content\n");
  }
  services.saveAnswers.push_back(path);
  {
    FileSizeLimit limit(40);
    window->btnSPISaveLog_Action();
  }
  // One message, naming the file, and the old bytes still on disk show the partial write never
  // replaced the existing file.
  ASSERT_EQ(services.messages.size(), 1);
  EXPECT_TRUE(services.messages.at(0).contains(path)) << services.messages.at(0).toStdString();
  EXPECT_EQ(fileBytes(path), "old content\n");
}

}  // namespace
