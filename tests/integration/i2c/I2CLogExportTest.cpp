// Saving the I2C transaction log: the rows the keyed updates and the buffered write add, written
// as .txt and .csv byte for byte as the fixture file holds them; a failed save says so and keeps
// the file that was there.
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "I2CWindowFixture.h"
#include "support/FileSizeLimit.h"
#include "protocol/replyGrammar.h"
#include "protocol/writeBytesI2CSequence.h"

namespace {

// Returns the file's bytes, or the marker text "<unreadable>" when the file cannot be opened, so a
// missing file fails every comparison below with a readable value instead of matching some
// expected content.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class I2CLogExport : public ::testing::Test {
 protected:
  // The window gets an adapter object built directly from a port name and a version string, with
  // no adapter on the other end, and a 7-bit target of 0x50; fillLog sets this object's byte lists
  // before each keyed update.
  I2CLogExport() {
    window.adapter = std::make_shared<tarvoHostAdapter>(QStringLiteral("ttyACM90"), QStringLiteral("1.0"));
    window.txtI2CTargetDeviceAddress->setText(QStringLiteral("0x50"));
    window.rdoAddress7bit->setChecked(true);
  }

  // One row of each kind, each with a known time.
  void fillLog() {
    // Each keyed update below is preceded by the byte lists it reads; the four updates and the
    // buffered write are expected to leave exactly five rows.
    tarvoHostAdapter& adapter = *window.adapter;
    adapter.receivedBytesI2C = QStringList{"A5", "5A"};
    window.updateI2CPanel(QStringLiteral("RXDBytes"), 1);
    adapter.sentBytesI2C = QStringList{"01", "", "03"};
    window.updateI2CPanel(QStringLiteral("TXDBytes"), 1);
    adapter.sentBytesI2C = QStringList{"1", "10"};
    window.updateI2CPanel(QStringLiteral("TXDWHRBytes"), 1);
    adapter.sentBytesI2C = QStringList{"2", "A5 5A"};
    window.updateI2CPanel(QStringLiteral("RXDWHRBytes"), 1);
    // The buffered write goes to 0xA0, the 8-bit form of the 7-bit 0x50 target, and is made the
    // active sequence before it begins; the five "-OK" replies answer the five commands a buffered
    // write sends, as the WriteBuffered case in the transfer tests lists them.
    auto sequence = std::make_shared<writeBytesI2CSequence>(QStringLiteral("writeBytesI2C"));
    sequence->setParams(QStringLiteral("0xA0"), QStringLiteral("01 02"), 2);
    sequence->addWriteCommands(false);
    adapter.activeSequence = sequence;
    sequence->beginSequence();
    for (int step = 0; step < 5; ++step) sequence->handleResponse(QStringLiteral("-OK"));

    QTreeWidget& log = *window.lstI2CTransactionLog;
    // An ASSERT in this void helper ends only fillLog, so the calling test runs on and fails at
    // its own comparisons.
    ASSERT_EQ(log.topLevelItemCount(), 5);
    // The time column is overwritten so the saved file does not depend on the clock: row 0 gets
    // "2026-01-02 03:04:05.001" and row 4 gets "…05.005".
    for (int row = 0; row < log.topLevelItemCount(); ++row) {
      log.topLevelItem(row)->setText(0, QStringLiteral("2026-01-02 03:04:05.00%1").arg(row + 1));
    }
  }

  // The path is queued as the answer to the next save dialog before the button is pressed; with
  // nothing queued, the dialog counts as cancelled.
  QString save(const QString& name) {
    const QString path = dir.filePath(name);
    services.saveAnswers.push_back(path);
    MainWindow::pushButton(window.btnI2CSaveLog);
    return path;
  }

  RecordingServices services{0.0};
  I2CTestWindow window;
  // Each test gets its own empty folder, removed with the fixture.
  QTemporaryDir dir;
};

// The .txt and .csv saves are compared with the same fixture file, so both forms must produce
// identical bytes; each press records one save dialog, hence two.
TEST_F(I2CLogExport, TextAndCsvFilesMatchTheFixture) {
  fillLog();
  QFile fixture(QStringLiteral(ORVANTA_TEST_SOURCE_DIR "/integration/i2c/I2CLog.expected"));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QByteArray expected = fixture.readAll();

  EXPECT_EQ(readFile(save(QStringLiteral("I2CLog.txt"))), expected);
  EXPECT_EQ(readFile(save(QStringLiteral("I2CLog.csv"))), expected);
  EXPECT_TRUE(services.messages.isEmpty());
  EXPECT_EQ(window.lstI2CTransactionLog->topLevelItemCount(), 5);  // the log is left as it was

  ASSERT_EQ(services.saveDialogs.size(), 2);
  const RecordingServices::SaveDialog& dialog = services.saveDialogs.first();
  EXPECT_EQ(dialog.title, QStringLiteral("Save I2C Transaction Log As..."));
  EXPECT_EQ(dialog.suggestedName, QStringLiteral("I2CLog"));
  EXPECT_EQ(dialog.filters, (QStringList{"Text File (*.txt)", "CSV File (*.csv)"}));
  EXPECT_TRUE(QDir(dialog.folder).exists()) << dialog.folder.toStdString();
}

// The older file is longer than the header, so an exact match shows the save truncates the file
// rather than writing over its start.
TEST_F(I2CLogExport, EmptyLogSavesTheHeaderAloneAndReplacesAnOlderFile) {
  const QString path = dir.filePath(QStringLiteral("I2CLog.csv"));
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older and longer file\nwith two lines\n");
  old.close();
  save(QStringLiteral("I2CLog.csv"));
  EXPECT_EQ(readFile(path), QByteArray("Time, Address, R/W, Len, Data\n"));
}

TEST_F(I2CLogExport, CancelWritesNothingAndSaysNothing) {
  fillLog();
  MainWindow::pushButton(window.btnI2CSaveLog);  // no answer: cancelled
  EXPECT_EQ(services.saveDialogs.size(), 1);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(services.messages.isEmpty());
}

TEST_F(I2CLogExport, FailedSaveSaysSoAndKeepsTheFileThatWasThere) {
  fillLog();
  const QString path = dir.filePath(QStringLiteral("I2CLog.txt"));
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("kept\n");
  old.close();
  {
    // The limit is scoped to this block so that reading the file back afterwards is not limited.
    FileSizeLimit limit(16);  // the write fails part way, also for root
    save(QStringLiteral("I2CLog.txt"));
  }
  EXPECT_EQ(readFile(path), QByteArray("kept\n"));
  ASSERT_EQ(services.messages.size(), 1);
  EXPECT_TRUE(services.messages.first().startsWith(QStringLiteral("Unable to save \"") + path + u'"'))
      << services.messages.first().toStdString();
  // Only the original file may remain in the folder after the failed save.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("I2CLog.txt")});  // no leftovers
  EXPECT_EQ(window.lstI2CTransactionLog->topLevelItemCount(), 5);
}

// Milliseconds are zero-padded to three digits (42 becomes "042") after a dot; without an
// argument, the current time must match the same fixed form.
TEST(I2CLogTime, FixedFormWithoutComma) {
  const QDateTime moment(QDate(2026, 12, 14), QTime(9, 5, 7, 42));
  EXPECT_EQ(replyGrammar::timeText(moment), QStringLiteral("2026-12-14 09:05:07.042"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                  .match(replyGrammar::timeText())
                  .hasMatch());
}

}  // namespace
