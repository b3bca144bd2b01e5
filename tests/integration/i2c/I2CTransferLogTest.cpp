// Reads, register reads and writes in both command-set forms: the commands on the simulated
// adapter's wire and the rows they leave in the transaction log.
#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "I2CWindowFixture.h"
#include "protocol/writeBytesI2CSequence.h"

namespace {

// Columns 1 to 4 of a log row; column 0, the time, is checked separately because it changes from
// run to run, and the defaulted == lets EXPECT_EQ compare whole vectors of rows.
struct LogRow {
  QString address, rw, length, data;
  bool operator==(const LogRow&) const = default;
};

// Prints a row as [address|rw|length|data] so that a leading space in the data column shows up in
// failure output.
std::ostream& operator<<(std::ostream& os, const LogRow& r) {
  return os << '[' << r.address.toStdString() << '|' << r.rw.toStdString() << '|' << r.length.toStdString() << '|'
            << r.data.toStdString() << ']';
}

enum class Press { Read, ReadRegister, Write };

// version is passed to setCMDVersion exactly as written, leading space included; wire lists the
// commands expected on the simulated adapter, and rows the log rows expected, in order.
struct TransferCase {
  const char* name;
  const char* version;
  Press press;
  QStringList wire;
  std::vector<LogRow> rows;
};

// Names each parameterised case after its name field in test output.
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class I2CTransferLog : public ::testing::TestWithParam<TransferCase> {
 protected:
  // The device is keyed by its 8-bit address 0xA0 (7-bit 0x50); with its pointer already at 0x10,
  // a plain read and a register read of 0x10 both return A5 5A.
  void SetUp() override {
    ASSERT_TRUE(wire.connected);
    // The target at 0x50 (7-bit) holds A5 5A at register 0x10, where its pointer stands.
    wire.sim.withState([](sim::DeviceState& s) {
      sim::DeviceState::I2CDevice& device = s.i2cDevices[0xA0];
      device.memory[0x10] = char(0xA5);
      device.memory[0x11] = char(0x5A);
      device.pointer = 0x10;
    });
    MainWindow& w = *wire.window;
    w.txtI2CTargetDeviceAddress->setText(QStringLiteral("0x50"));
    w.rdoAddress7bit->setChecked(true);
    w.txtI2CBytesToRead->setText(QStringLiteral("2"));
    w.txtI2CReadRegisterAddress->setText(QStringLiteral("0x10"));
    w.txtI2CReadRegBytesToRead->setText(QStringLiteral("2"));
    w.txtI2CWriteBytes->setPlainText(QStringLiteral("01 02"));
  }

  // The switch covers all three values; the final nullptr is reached only by a value outside the
  // enum.
  QAbstractButton* button(Press press) const {
    switch (press) {
      case Press::Read: return wire.window->btnI2CReadBytes;
      case Press::ReadRegister: return wire.window->btnI2CReadRegister;
      case Press::Write: return wire.window->btnI2CWriteBytes;
    }
    return nullptr;
  }

  // Collects every top-level row in display order, leaving out the time column.
  std::vector<LogRow> logRows() const {
    std::vector<LogRow> rows;
    const QTreeWidget& log = *wire.window->lstI2CTransactionLog;
    for (int i = 0; i < log.topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = log.topLevelItem(i);
      rows.push_back({item->text(1), item->text(2), item->text(3), item->text(4)});
    }
    return rows;
  }

  I2CWindowFixture wire;
};

TEST_P(I2CTransferLog, WireAndRows) {
  const TransferCase& c = GetParam();
  wire.adapter->setCMDVersion(QString::fromLatin1(c.version));
  // The bounds are widened by 1 ms on each side so that times logged at millisecond resolution
  // still fall between them.
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
  MainWindow::pushButton(button(c.press));
  wire.settle();
  const QDateTime after = QDateTime::currentDateTime().addMSecs(1);

  EXPECT_EQ(wire.commands(), c.wire);
  EXPECT_EQ(logRows(), c.rows);
  EXPECT_TRUE(wire.services.messages.isEmpty()) << wire.services.messages.join(u'|').toStdString();
  const QTreeWidget& log = *wire.window->lstI2CTransactionLog;
  ASSERT_GT(log.topLevelItemCount(), 0);
  EXPECT_EQ(log.currentItem(), log.topLevelItem(log.topLevelItemCount() - 1));  // the last row is selected
  for (int i = 0; i < log.topLevelItemCount(); ++i) {
    const QString time = log.topLevelItem(i)->text(0);
    // The time text is parsed in the same fixed form that replyGrammar::timeText produces; a text
    // in any other form gives an invalid time.
    const QDateTime at = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    EXPECT_TRUE(at.isValid()) << time.toStdString();
    EXPECT_TRUE(before <= at && at <= after) << time.toStdString();
  }
}

// A plain read sends the same command in both forms; a register read is a single WHR command in
// the " 1.0" form and four commands in the "0" form. The expected data texts differ between forms
// in spacing and prefix, and are compared exactly as given.
INSTANTIATE_TEST_SUITE_P(
    BothForms, I2CTransferLog,
    ::testing::Values(
        TransferCase{"Read", " 1.0", Press::Read, {"I2C0 REQ 0xA0 2"}, {{"0x50", "R", "2", " A5 5A"}}},
        TransferCase{"ReadWithoutWriteRead", "0", Press::Read, {"I2C0 REQ 0xA0 2"}, {{"0x50", "R", "2", " A5 5A"}}},
        TransferCase{"RegisterWriteRead", " 1.0", Press::ReadRegister, {"I2C0 WHR 0xA0 0 2 1 10"},
                     {{"0x50", "W", "1", "10"}, {"0x50", "R", "2", "A5 5A"}}},
        TransferCase{"RegisterSequence", "0", Press::ReadRegister,
                     {"I2C0 START 0xA0", "I2C0 WRITE 0x10", "I2C0 END R ", "I2C0 REQ 0xA0 2"},
                     {{"0x50", "W", "1", " 0x10"}, {"0x50", "R", "2", " A5 5A"}}},
        TransferCase{"WriteWriteRead", " 1.0", Press::Write, {"I2C0 WHR 0xA0 1 0 2 0102"}, {{"0x50", "W", "2", "0102"}}},
        TransferCase{"WriteBuffered", "0", Press::Write,
                     {"BUF0 CLEAR", "BUF0 WRITE 0 01 02", "I2C0 START 0xA0", "I2C0 WRITE BUF0 2", "I2C0 END"},
                     {{"0x50", "W", "2", "01 02"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reuses SetUp without parameters; these tests never call GetParam.
class I2CTransferLogEdges : public I2CTransferLog {};

// The override matches only this exact command and answers it with an RXD line that carries no
// bytes.
TEST_F(I2CTransferLogEdges, EmptyReadShowsNoBytesReceivedAndLogsNothing) {
  wire.sim.overrideCommand("I2C0 REQ 0xA0 2", sim::answer(wire.sim.state(), "-I2C0 RXD "));
  MainWindow::pushButton(wire.window->btnI2CReadBytes);
  wire.settle();
  EXPECT_EQ(wire.services.messages, QStringList{QStringLiteral("No Bytes Received!")});
  EXPECT_TRUE(logRows().empty());
}

TEST_F(I2CTransferLogEdges, RefusedRegisterReadShowsFailedToWrite) {
  wire.window->txtI2CTargetDeviceAddress->setText(QStringLiteral("0x51"));  // nothing there
  MainWindow::pushButton(wire.window->btnI2CReadRegister);
  wire.settle();
  EXPECT_EQ(wire.services.messages, QStringList{QStringLiteral("Failed to write bytes!")});
  EXPECT_TRUE(logRows().empty());
}

// The gate holds back replies, so the first buffered write is still running when the button is
// pressed a second time; waitForHeld(1) waits until the first reply is held.
TEST_F(I2CTransferLogEdges, SecondWriteDuringBufferedWriteIsRefused) {
  wire.adapter->setCMDVersion(QStringLiteral("0"));
  wire.sim.setGate(true);
  MainWindow::pushButton(wire.window->btnI2CWriteBytes);
  ASSERT_TRUE(wire.sim.waitForHeld(1));
  const std::shared_ptr<commandSequence> running = wire.adapter->activeSequence;
  wire.window->txtI2CWriteBytes->setPlainText(QStringLiteral("03"));
  MainWindow::pushButton(wire.window->btnI2CWriteBytes);
  EXPECT_EQ(wire.services.messages,
            QStringList{QStringLiteral("The previous write is still in progress. Please try again when it has finished.")});
  // The refused press must leave the running sequence in place, and once replies are released only
  // the first write's five commands reach the wire, with no "03".
  EXPECT_EQ(wire.adapter->activeSequence, running);
  wire.sim.setGate(false);
  wire.sim.releaseReplies();
  wire.settle();
  EXPECT_EQ(wire.commands(), (QStringList{"BUF0 CLEAR", "BUF0 WRITE 0 01 02", "I2C0 START 0xA0", "I2C0 WRITE BUF0 2",
                                          "I2C0 END"}));
  EXPECT_EQ(logRows(), (std::vector<LogRow>{{"0x50", "W", "2", "01 02"}}));
}

TEST_F(I2CTransferLogEdges, UnplugMidBufferedWriteLogsNothingAndTheNextAdapterTakesWrites) {
  wire.adapter->setCMDVersion(QStringLiteral("0"));
  wire.sim.setGate(true);
  MainWindow::pushButton(wire.window->btnI2CWriteBytes);
  // Unplugging while this reply is held means the write cannot finish.
  ASSERT_TRUE(wire.sim.waitForHeld(1));  // "BUF0 CLEAR" written, its answer held back
  wire.sim.unplug();
  MainWindow& w = *wire.window;
  ASSERT_TRUE(wire.f.waitUntil([&] { return w.btnConnDisconn->text() == "Connect"; }));
  EXPECT_EQ(wire.services.messages, QStringList{QStringLiteral("Device disconnected from USB Unexpectedly!")});
  EXPECT_TRUE(logRows().empty());
  EXPECT_FALSE(w.gpbI2CWrite->isEnabled());

  // Plugged in again: the unfinished write does not hold the next one back.
  wire.f.replug();
  ASSERT_TRUE(wire.f.waitUntil([&] { return w.btnConnDisconn->isEnabled(); }));
  ASSERT_TRUE(wire.f.connect());
  MainWindow::pushButton(w.btnActivateI2C);
  ASSERT_TRUE(wire.f.waitUntil([&] { return w.lblModeFooter->text() == "Mode: I2C"; }) && wire.f.settle());
  // tarvo() returns the adapter made on reconnecting; wire.adapter still points to the earlier
  // one, so the version must be set through tarvo().
  w.tarvo()->setCMDVersion(QStringLiteral("0"));
  w.gpbI2CWrite->setEnabled(true);  // as a scan that found the target leaves it
  // Clearing the received commands lets commands() show only the write after reconnecting.
  wire.f.sim->clearReceived();
  MainWindow::pushButton(w.btnI2CWriteBytes);
  ASSERT_TRUE(wire.f.settle());
  EXPECT_EQ(wire.f.commands(), (QStringList{"BUF0 CLEAR", "BUF0 WRITE 0 01 02", "I2C0 START 0xA0", "I2C0 WRITE BUF0 2",
                                            "I2C0 END"}));
  EXPECT_EQ(logRows(), (std::vector<LogRow>{{"0x50", "W", "2", "01 02"}}));
  // The one message is the disconnect message checked above; the second write adds none.
  EXPECT_EQ(wire.services.messages.size(), 1);
}

// The log column takes the address field's text unchanged, while the wire still carries the
// converted address; pressing Clear Log then empties the list without showing a message.
TEST_F(I2CTransferLogEdges, RowsKeepTheAddressFieldAsItStandsAndClearEmptiesTheLog) {
  wire.window->txtI2CTargetDeviceAddress->setText(QStringLiteral("80"));  // decimal, logged as typed
  MainWindow::pushButton(wire.window->btnI2CReadBytes);
  wire.settle();
  EXPECT_EQ(logRows(), (std::vector<LogRow>{{"80", "R", "2", " A5 5A"}}));
  MainWindow::pushButton(wire.window->btnI2CClearLog);
  EXPECT_TRUE(logRows().empty());
  EXPECT_TRUE(wire.services.messages.isEmpty());
}

}  // namespace
