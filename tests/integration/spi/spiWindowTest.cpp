// The SPI tab of the real window, connected to the simulated adapter over a pseudo-terminal:
// the commands each control puts on the wire, transfers in both forms and their log records.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <functional>

#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "support/ConnectedWindow.h"
#include "support/wireOf.h"

namespace {

// The framed commands the adapter received after the first `from` ones.
QStringList commandsFrom(const ConnectedWindow& f, qsizetype from) { return f.commands().mid(from); }

// n tokens written as two hexadecimal digits without prefix, 01, 02, ...
QString numbered(int n) {
  QStringList tokens;
  // Each number is taken modulo 256, so n = 3 gives "01 02 03", and the 256th token wraps to "00".
  for (int i = 1; i <= n; ++i) tokens << QStringLiteral("%1").arg(i % 256, 2, 16, QLatin1Char('0'));
  return tokens.join(u' ');
}

QString bufferLine(int offset, int first, int last) {
  // Buffer write with 0x-prefixed bytes from first to last: bufferLine(32, 33, 33) gives "BUF0
  // WRITE 32 0x21".
  QString out = QStringLiteral("BUF0 WRITE ") + QString::number(offset);
  for (int i = first; i <= last; ++i) out += QStringLiteral(" 0x%1").arg(i % 256, 2, 16, QLatin1Char('0'));
  return out;
}

// Received bytes as the adapter's read-back shows them.
QString readBack(int n) {
  QStringList bytes;
  // Upper-case digits, so readBack(11) ends with "0A 0B".
  for (int i = 1; i <= n; ++i) bytes << QStringLiteral("%1").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper();
  return bytes.join(u' ');
}

// SPI mode, as the user enters it before a transfer (the transfer group is usable only then).
bool enterSPIMode(ConnectedWindow& f) {
  f.window->btnActivateSPI->click();
  if (!f.settle()) return false;
  f.services.messages.clear();  // whatever connecting had to say
  // True only once the button offers deactivation, that is, once the mode switch was accepted.
  return f.window->btnActivateSPI->text() == QLatin1String("Deactivate SPI Mode");
}

class spiWindowTest : public ::testing::Test {
 protected:
  // Tests start from a connected, idle window with no leftover messages.
  void SetUp() override {
    ASSERT_TRUE(f.started);
    ASSERT_TRUE(f.settle());
    f.services.messages.clear();  // whatever connecting had to say
  }

  QStringList wireOf(const std::function<void()>& action) { return ::wireOf(f, action); }

  ConnectedWindow f;
};

// Only as many leading commands as wire lists are compared, so later queries may follow.
struct SettingCase {
  const char* name;
  std::function<void(MainWindow&)> prepare;  // before the wire is watched
  std::function<void(MainWindow&)> act;
  QStringList wire;      // the first commands put on the wire
  QStringList messages;  // shown meanwhile
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class spiSettingTest : public spiWindowTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(spiSettingTest, PutsItsCommandsOnTheWire) {
  const SettingCase& c = GetParam();
  if (c.prepare) {
    c.prepare(*f.window);
    ASSERT_TRUE(f.settle());
  }
  f.services.messages.clear();
  const QStringList wire = wireOf([&] { c.act(*f.window); });
  EXPECT_EQ(wire.mid(0, c.wire.size()), c.wire) << wire.join(" | ").toStdString();
  EXPECT_EQ(f.services.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, spiSettingTest,
    ::testing::Values(
        SettingCase{"clock row 500KHz", {}, [](MainWindow& w) { w.cboSPIClockFreq->setCurrentIndex(9); },
                    {"SPI0 CLK 500000"}, {}},
        SettingCase{"clock row 24MHz", [](MainWindow& w) { w.cboSPIClockFreq->setCurrentIndex(3); },
                    [](MainWindow& w) { w.cboSPIClockFreq->setCurrentIndex(0); }, {"SPI0 CLK 24000000"}, {}},
        // Refused; the clock report then moves the list back to the adapter's clock and sends it.
        SettingCase{"clock with no row selected", {}, [](MainWindow& w) { w.cboSPIClockFreq->setCurrentIndex(-1); },
                    {"SPI0 CLK 0000", "SPI0 CLK ?", "SPI0 CLK 1000000"}, {"Failed to set SPI clock frequency."}},
        SettingCase{"mode row 2", {}, [](MainWindow& w) { w.cboSPIMode->setCurrentIndex(2); }, {"SPI0 MODE 2"}, {}},
        SettingCase{"mode with no row", {}, [](MainWindow& w) { w.cboSPIMode->setCurrentIndex(-1); },
                    {"SPI0 MODE -1"}, {}},
        SettingCase{"bits 16", {}, [](MainWindow& w) { w.cboSPIBitsPerTransfer->setCurrentIndex(1); },
                    {"SPI0 TXBITS 16"}, {}},
        SettingCase{"LSB-First clicked before any order report", {}, [](MainWindow& w) { w.rdoSPILSBFirst->setChecked(true); },
                    {"SPI0 ORDER LSB", "SPI0 ORDER ?"}, {}},
        SettingCase{"pin SS1/IO1, Active Low", {}, [](MainWindow& w) { w.cboSPITargetDevicePin->setCurrentIndex(1); },
                    {"IO1 MODE DOUT", "IO1 VALUE HIGH"}, {}},
        SettingCase{"polarity Active High", {},
                    [](MainWindow& w) { w.cboSPITargetDevicePolarity->setCurrentIndex(1); },
                    {"IO0 MODE DOUT", "IO0 VALUE LOW"}, {}}));

TEST_F(spiWindowTest, TextTypedIntoAListIsNoChoiceAndSendsNothing) {
  ASSERT_TRUE(enterSPIMode(f));
  // Typed over "Active Low", a polarity that is no row would have the idle level drive the
  // target's chip select active.
  for (QComboBox* list : {f.window->cboSPIClockFreq, f.window->cboSPIBitsPerTransfer, f.window->cboSPIMode,
                          f.window->cboSPITargetDevicePin, f.window->cboSPITargetDevicePolarity}) {
    const QString row = list->currentText();
    // Even "16", a real row of the bits list, sends nothing when typed rather than chosen, and the
    // shown row stays.
    EXPECT_EQ(wireOfTypingOver(f, *list, QStringLiteral("16")), QStringList()) << row.toStdString();
    EXPECT_EQ(list->currentText(), row);
  }
  EXPECT_TRUE(f.services.messages.isEmpty());
}

TEST_F(spiWindowTest, SettingsThatSendNothing) {
  EXPECT_EQ(wireOf([&] { f.window->rdoSPIMSBFirst_Action(); }), QStringList());  // order already MSB first
  EXPECT_EQ(wireOf([&] { f.window->cboSPIBitsPerTransfer->setCurrentIndex(-1); }), QStringList());
  // A mode value given to the panel directly neither sends anything nor moves the mode list off
  // row 0.
  EXPECT_EQ(wireOf([&] { f.window->updateSPIPanel(QStringLiteral("MODE"), 2); }), QStringList());
  EXPECT_EQ(f.window->cboSPIMode->currentIndex(), 0);
  EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join(" | ").toStdString();
}

TEST_F(spiWindowTest, ActivationQueriesAndSetsUpTheChipSelectThenTheReportsFillTheTab) {
  f.sim->withState([](sim::DeviceState& s) {
    s.spiClockHz = "2000000";
    s.spiOrder = "LSBFIRST";
  });
  const QStringList wire = wireOf([&] { f.window->btnActivateSPI->click(); });
  // The mode switch comes first, then the four queries, then the chip-select pin is made an output
  // and raised to its idle level for an active-low target.
  EXPECT_EQ(wire.mid(0, 7), (QStringList{"+MODE 0 SPI", "SPI0 CLK ?", "SPI0 ORDER ?", "SPI0 MODE ?", "SPI0 TXBITS ?",
                                          "IO0 MODE DOUT", "IO0 VALUE HIGH"}));
  EXPECT_EQ(f.window->btnActivateSPI->text(), "Deactivate SPI Mode");
  EXPECT_EQ(f.window->cboSPIClockFreq->currentText(), "2MHz");
  EXPECT_TRUE(f.window->rdoSPILSBFirst->isChecked());
  // The report that moved the list sent its clock back once; the bit order went nowhere.
  EXPECT_EQ(wire.count("SPI0 CLK 2000000"), 1);
  EXPECT_FALSE(wire.contains("SPI0 ORDER LSB"));
  EXPECT_TRUE(f.services.messages.isEmpty());

  // Deactivating switches the adapter back to IO mode first.
  EXPECT_EQ(wireOf([&] { f.window->btnActivateSPI->click(); }).mid(0, 1), QStringList{"+MODE 0 IO"});
  EXPECT_EQ(f.window->btnActivateSPI->text(), "Activate SPI Mode");
}

TEST_F(spiWindowTest, RefusedBitOrderQueryShowsItsMessage) {
  // Only the bit-order query is refused; the other activation commands get model answers.
  f.sim->overrideCommand("SPI0 ORDER ?", sim::Reply::raw("-NG\r\n"));
  wireOf([&] { f.window->btnActivateSPI->click(); });
  EXPECT_TRUE(f.services.messages.contains("Error setting SPI Bitorder"));
  // After the refused query, MSB first stays checked.
  EXPECT_TRUE(f.window->rdoSPIMSBFirst->isChecked());
}

TEST_F(spiWindowTest, AClockReportThatKeepsMovingTheListCannotLoop) {
  // An adapter that refuses every clock and reports 2 MHz and 4 MHz by turns.
  int reports = 0;
  // The counter is captured by reference: odd calls report 2 MHz and even ones 4 MHz.
  f.sim->overrideMatching([](const QByteArray& c) { return sim::sameText(c, "SPI0 CLK ?"); },
                          [&reports](const QByteArray&, sim::DeviceState&) {
                            return sim::Reply::raw(++reports % 2 ? "-SPI0 CLK 2000000\r\n" : "-SPI0 CLK 4000000\r\n");
                          });
  // Every clock set is refused, while queries still go to the override above.
  f.sim->overrideMatching([](const QByteArray& c) { return c.startsWith("SPI0 CLK ") && !c.endsWith("?"); },
                          [](const QByteArray&, sim::DeviceState&) { return sim::Reply::raw("-NG\r\n"); });
  const QStringList wire = wireOf([&] { f.window->btnActivateSPI->click(); });
  // Each row's clock went back once; then the list moved without sending.
  EXPECT_EQ(wire.count("SPI0 CLK 2000000"), 1);
  EXPECT_EQ(wire.count("SPI0 CLK 4000000"), 1);
  // Caps the number of clock queries one activation may provoke.
  EXPECT_LE(reports, 6);
  // The queue drains within 2 s, so no report keeps the window sending.
  EXPECT_TRUE(f.settle(2000));
}

// Transfers.

struct TransferCase {
  // The cases pair versions 1.0 and 2.0 with the single WHR command and an empty version with the
  // buffered form.
  const char* name;
  QByteArray cmdVersion;  // as the adapter reports it
  int pinRow;
  int polarityRow;
  QString text;
  QStringList wire;
  QString received;  // the record's RX data; empty: no record
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class spiTransferWireTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(spiTransferWireTest, SendsTheExchangeAndLogsTheReply) {
  const TransferCase& c = GetParam();
  // Built but not connected, so the version set below is the one the connect reads.
  ConnectedWindow f(ConnectedWindow::Start::Built);
  f.sim->withState([&](sim::DeviceState& s) { s.cmdVersion = c.cmdVersion; });
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(f.connect());
  ASSERT_TRUE(enterSPIMode(f));
  f.window->cboSPITargetDevicePin->setCurrentIndex(c.pinRow);
  f.window->cboSPITargetDevicePolarity->setCurrentIndex(c.polarityRow);
  ASSERT_TRUE(f.settle());
  // Counts only the commands sent after the chip-select setup.
  const qsizetype before = f.commands().size();
  f.window->txtSPITransfer->setPlainText(c.text);
  f.window->btnSPITransfer->click();
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(commandsFrom(f, before), c.wire);
  EXPECT_TRUE(f.services.messages.isEmpty()) << f.services.messages.join(" | ").toStdString();
  const QString log = f.window->spiLogText();
  if (c.received.isEmpty()) {
    EXPECT_EQ(log, QString());
  } else {
    // The record shows TX as typed and RX as two-digit upper-case bytes, for example "TX (MOSI): 7
    // 0xa FF" with "RX (MISO): 07 0A FF".
    const QString expected = "\nCS: " + f.window->cboSPITargetDevicePin->currentText() + "\nTX (MOSI): " + c.text +
                             "\nRX (MISO): " + c.received + "\n\n";
    EXPECT_TRUE(log.startsWith("Time: ")) << log.toStdString();
    EXPECT_TRUE(log.endsWith(expected)) << log.toStdString();
    EXPECT_EQ(log.count("Time: "), 1);
  }
}

// Chip select is asserted after BEGIN and released before END, and the buffer is read only after
// END. For 5 bytes: BEGIN, CS, CLEAR, one write, TXRX 5, release, END, READ 5.
QStringList buffered(const QString& assertCs, const QStringList& writes, int n, const QString& releaseCs) {
  QStringList out{"SPI0 BEGIN", assertCs, "BUF0 CLEAR"};
  out << writes << "SPI0 TXRX BUF0 " + QString::number(n) << releaseCs << "SPI0 END" << "BUF0 READ " + QString::number(n);
  return out;
}

// Buffered writes carry 32 bytes per line and always end with a tail line. 33 bytes give a full
// line and a one-byte tail; 64 give two full lines and an empty "BUF0 WRITE 64".
INSTANTIATE_TEST_SUITE_P(
    Forms, spiTransferWireTest,
    ::testing::Values(
        TransferCase{"single command, SS0 active low", "2.0", 0, 0, "7 0xa FF",
                     {"SPI0 BEGIN", "IO0 VALUE LOW", "SPI0 WHR 0 3 070AFF", "IO0 VALUE HIGH", "SPI0 END"}, "07 0A FF"},
        TransferCase{"single command, SS1 active high, comma in a token", "1.0", 1, 1, "1f, 20",
                     {"SPI0 BEGIN", "IO1 VALUE HIGH", "SPI0 WHR 0 2 1F20", "IO1 VALUE LOW", "SPI0 END"}, "1F 20"},
        TransferCase{"single command, blanks only: refused by the adapter, no record", "1.0", 0, 0, "   ",
                     {"SPI0 BEGIN", "IO0 VALUE LOW", "SPI0 WHR 0 0 ", "IO0 VALUE HIGH", "SPI0 END"}, ""},
        TransferCase{"buffered, blanks only: an empty tail line, no bytes read back", "", 0, 0, "   ",
                     buffered("IO0 VALUE LOW", {"BUF0 WRITE 0"}, 0, "IO0 VALUE HIGH"), ""},
        TransferCase{"buffered, 5 tokens", "", 0, 0, numbered(5),
                     buffered("IO0 VALUE LOW", {bufferLine(0, 1, 5)}, 5, "IO0 VALUE HIGH"), readBack(5)},
        TransferCase{"buffered, 33 tokens: a full line and the tail", "", 0, 0, numbered(33),
                     buffered("IO0 VALUE LOW", {bufferLine(0, 1, 32), bufferLine(32, 33, 33)}, 33, "IO0 VALUE HIGH"),
                     readBack(33)},
        TransferCase{"buffered, 64 tokens: two full lines and an empty tail", "", 1, 1, numbered(64),
                     buffered("IO1 VALUE HIGH", {bufferLine(0, 1, 32), bufferLine(32, 33, 64), "BUF0 WRITE 64"}, 64,
                              "IO1 VALUE LOW"),
                     readBack(64)},
        TransferCase{"buffered, pasted over several lines", "", 0, 0, "01 02\n03\t04",
                     buffered("IO0 VALUE LOW", {"BUF0 WRITE 0 0x01 0x02 0x03 0x04"}, 4, "IO0 VALUE HIGH"),
                     "01 02 03 04"}));

TEST_F(spiWindowTest, ScriptedTargetBytesAppearInTheRecord) {
  ASSERT_TRUE(enterSPIMode(f));
  // The scripted bytes replace the loop-back, so RX differs from TX.
  f.sim->withState([](sim::DeviceState& s) { s.spiMiso = {0xA5, 0x5A}; });
  f.window->txtSPITransfer->setPlainText(QStringLiteral("01 02"));
  wireOf([&] { f.window->btnSPITransfer->click(); });
  EXPECT_TRUE(f.window->spiLogText().endsWith("\nCS: SS0/IO0\nTX (MOSI): 01 02\nRX (MISO): A5 5A\n\n"));
  // The log view shows the same text that spiLogText() returns.
  EXPECT_EQ(f.window->txtSPITransactionLog->toPlainText(), f.window->spiLogText());
}

TEST_F(spiWindowTest, TheNewestRecordStartsTheLogsViewAlsoWhenItsLinesWrap) {
  ASSERT_TRUE(enterSPIMode(f));
  QPlainTextEdit& log = *f.window->txtSPITransactionLog;
  f.window->show();  // lines are laid out, and so wrapped, only on screen
  // Switches the main tabs to index 2 before the transfers.
  f.window->tabMain->setCurrentIndex(2);
  // Short records, then records whose TX and RX lines are wider than the log.
  for (const QString& bytes : {QStringLiteral("01 02"), numbered(48)}) {
    f.window->txtSPITransfer->setPlainText(bytes);
    // Two presses per size, so an older record of the same width lies above the newest.
    for (int press = 0; press < 2; ++press) {
      wireOf([&] { f.window->btnSPITransfer->click(); });
      const QTextBlock top = log.cursorForPosition(QPoint(1, 1)).block();
      EXPECT_TRUE(top.text().startsWith(QLatin1String("Time: "))) << top.text().toStdString();
      // A record takes six blocks: Time, CS, TX, RX and the two empty blocks from its closing
      // "\n\n". The top block must be the newest record's Time line.
      EXPECT_EQ(top.blockNumber(), log.document()->blockCount() - 6) << bytes.size();
    }
  }
}

TEST_F(spiWindowTest, RefusedTransfersPutNothingOnTheWire) {
  struct Refusal {
    QString text;
    QString message;
  };
  ASSERT_TRUE(enterSPIMode(f));
  // 0x100 is 256, one past a byte. The third text fails on its first '+' character, even after a
  // valid byte.
  const QList<Refusal> refusals{
      {"100", "Out of byte range (0-FF): 0x100 (256)"},
      {"01 1FF 02", "Out of byte range (0-FF): 0x1FF (511)"},
      {"01\n+BTLDR", "Only hexadecimal bytes separated by blanks or commas can be transferred: \"+\" is not allowed."}};
  for (const Refusal& r : refusals) {
    f.services.messages.clear();
    f.window->txtSPITransfer->setPlainText(r.text);
    EXPECT_EQ(wireOf([&] { f.window->btnSPITransfer->click(); }), QStringList()) << r.text.toStdString();
    EXPECT_EQ(f.services.messages, QStringList{r.message});
  }
  // Refused transfers leave no record either.
  EXPECT_EQ(f.window->spiLogText(), QString());
}

TEST(spiTransferQueueTest, ABufferedTransferTooLongForTheQueueIsRefusedWhole) {
  ConnectedWindow f(ConnectedWindow::Start::Built);
  f.sim->withState([](sim::DeviceState& s) { s.cmdVersion = ""; });
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(f.connect());
  ASSERT_TRUE(enterSPIMode(f));
  // 1823 bytes take 8 + 56 = 64 commands; one more byte needs a 65th.
  const qsizetype before = f.commands().size();
  // 1824 is 57 × 32, so it needs 57 full lines and an empty tail, plus seven fixed commands: 65.
  f.window->txtSPITransfer->setPlainText(numbered(1824));
  f.window->btnSPITransfer->click();
  ASSERT_EQ(f.services.messages.size(), 1);
  EXPECT_TRUE(f.services.messages.at(0).startsWith("The transfer is too long: 1824 bytes need 65 commands"))
      << f.services.messages.at(0).toStdString();
  // No part of the refused transfer reaches the adapter.
  EXPECT_TRUE(f.sim->expectSilence(300));
  EXPECT_EQ(f.commands().size(), before);

  f.services.messages.clear();
  f.window->txtSPITransfer->setPlainText(numbered(1823));
  f.window->btnSPITransfer->click();
  ASSERT_TRUE(f.settle());
  EXPECT_TRUE(f.services.messages.isEmpty());
  const QStringList wire = commandsFrom(f, before);
  ASSERT_EQ(wire.size(), 64);
  // The last three commands are the release of the chip select, END, and the read-back of all 1823
  // bytes.
  EXPECT_EQ(wire.mid(61), (QStringList{"IO0 VALUE HIGH", "SPI0 END", "BUF0 READ 1823"}));
  EXPECT_TRUE(f.window->spiLogText().contains("RX (MISO): " + readBack(1823) + "\n"));
}

TEST_F(spiWindowTest, ATransferThatFindsTooLittleRoomQueuesNothing) {
  ASSERT_TRUE(enterSPIMode(f));
  const qsizetype before = f.commands().size();
  f.sim->setGate(true);
  f.window->txtSPITransfer->setPlainText(QStringLiteral("01"));
  // With the gate closed, each one-byte transfer adds 5 commands to the queue and none completes.
  for (int i = 0; i < 12; ++i) f.window->btnSPITransfer->click();  // 60 commands held behind the first reply
  EXPECT_EQ(f.window->commandQueue().size(), 60);
  EXPECT_TRUE(f.services.messages.isEmpty());
  f.window->btnSPITransfer->click();
  // A 13th transfer would bring the queue to 65 commands and is refused whole.
  EXPECT_EQ(f.services.messages, QStringList{"Too many commands are waiting for the adapter. Please try again."});
  EXPECT_EQ(f.window->commandQueue().size(), 60);
  f.sim->setGate(false);
  f.sim->releaseReplies();
  ASSERT_TRUE(f.settle());
  const QStringList wire = commandsFrom(f, before);
  // After release, exactly the twelve queued transfers run, each with its own END and record.
  EXPECT_EQ(wire.size(), 60);
  EXPECT_EQ(wire.count("SPI0 END"), 12);
  EXPECT_EQ(f.window->spiLogText().count("Time: "), 12);
}

}  // namespace
