// The I2C tab's fields and buttons, pressed through the real window, checked on the wire of the
// simulated adapter, in the fields and captions, and in the messages shown.
#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "I2CWindowFixture.h"
#include "ui/common/enhanceTextField.h"

// Rows leave out the trailing cells they do not need.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Each message constant below is compared word for word with what the window shows; a row lists
// one in its messages when that message must appear, in order, and no other.
const QString kPullUpMessage = QStringLiteral(
    "Cannot scan I2C Bus at this time, SCL & SDA aren't pulled up! Please check for the presence of "
    "external pullup resistors, or enable the internal pull up resistors and try again.");
// Shown when a scan of a single address gets no answer, including an unapplied address that reads
// as a number other than 0x50 in its form.
const QString kNotFound = QStringLiteral("Target Device not found");
// Shown when the write phase fails, which the table also expects from register reads whose write
// part cannot be carried out.
const QString kWriteFailed = QStringLiteral("Failed to write bytes!");
// Expected when the address field holds a character outside hexadecimal digits and "x", such as a
// pasted leading blank; then nothing is sent.
const QString kAddressRefused = QStringLiteral(
    "The Address field holds a character that is not allowed there. Only hexadecimal digits and \"x\" are allowed.");
// Expected for an empty register byte count, in the single-command and in the sequence form alike.
const QString kRegisterCountEmpty =
    QStringLiteral("The Bytes To Read field of Read Register is empty. Please enter the number of bytes to read.");
// Expected when the data field holds a line break followed by other text; blanks alone are
// accepted.
const QString kDataRefused = QStringLiteral(
    "The Write Hex Data field holds a character that is not allowed there. Only hexadecimal digits, \"x\" and "
    "blanks are allowed.");

using Texts = std::vector<std::pair<const char*, QString>>;  // control name, text

// One case of the table, filled in field order; rows stop after the last field they need and take
// the defaults below for the rest.
struct Row {
  // Passed to SCOPED_TRACE, so a failing expectation names its row.
  const char* name;
  // Each pair is set, then Return is sent to the field and 40 ms are settled, so the apply's
  // command and the answer to its query arrive before the next pair.
  Texts applied;  // typed, then applied with Return, in order
  // Set after all applied pairs and just before the press, which shows what a button does with
  // text that was never clamped or reformatted.
  Texts typed;    // typed and left unapplied
  // Object name of the button pushed; nullptr means nothing is pushed, so the wire holds only what
  // the applied fields sent.
  const char* press = nullptr;
  // Expected commands in order; empty means the adapter received nothing for this row.
  QStringList wire;
  Texts shows;  // control texts afterwards; "enabled:<group>" gives "1" or "0"
  // Expected messages in the order shown; empty means none was shown.
  QStringList messages;
  // Passed to setCMDVersion; rows that use "0" expect the START/WRITE/END sequence and the BUF0
  // fill where the default expects a single WHR command.
  QString version = QStringLiteral(" 1.0");
  // Selects the 7-bit radio; then the target 0x50 goes out doubled, as 0xA0 or SCAN 160 (0x50 is
  // 80, and 80 × 2 = 160), and without it as 0x50 or 80.
  bool sevenBit = true;
  // Ticks the repeated-start box: the first flag of a WHR write goes from 1 to 0, and the buffered
  // sequence ends with "I2C0 END R".
  bool repeatedStart = false;
};

// Builds the whole table fresh on each call; every row runs in the same fixture after reset, so a
// row depends only on what reset restores.
std::vector<Row> rows() {
  // Object names looked up with findChild; a name that matches no control makes control return
  // null and the casts that follow fail.
  const char* clock = "txtI2CClockFreqKHz";
  const char* address = "txtI2CTargetDeviceAddress";
  const char* count = "txtI2CBytesToRead";
  const char* reg = "txtI2CReadRegisterAddress";
  const char* regCount = "txtI2CReadRegBytesToRead";
  const char* data = "txtI2CWriteBytes";
  const char* scan = "btnI2CScan";
  const char* read = "btnI2CReadBytes";
  const char* readReg = "btnI2CReadRegister";
  const char* write = "btnI2CWriteBytes";
  // Command-set version "0", unlike the default " 1.0", selects the sequence and buffer forms of
  // register reads and writes.
  const QString v0 = QStringLiteral("0");
  // Clock rows work in kHz in the field and Hz on the wire: 50 is clamped to 100 and sent as
  // 100000, and "0400" equals the adapter's 400, so nothing goes out.
  return {
      // Clock: clamped on apply, sent in Hz, answered by a query that fills the field.
      {"ClockBelowRange", {{clock, "50"}}, {}, nullptr, {"I2C0 CLK 100000", "I2C0 CLK ?"}, {{clock, "100"}}},
      {"ClockAboveRange", {{clock, "9999"}}, {}, nullptr, {"I2C0 CLK 3400000", "I2C0 CLK ?"}, {{clock, "3400"}}},
      {"ClockJustAboveRange", {{clock, "3500"}}, {}, nullptr, {"I2C0 CLK 3400000", "I2C0 CLK ?"}, {{clock, "3400"}}},
      {"ClockUnchangedSendsNothing", {{clock, "0400"}}, {}, nullptr, {}, {{clock, "400"}}},
      {"ClockAfterReportCompared", {{clock, "1000"}, {clock, "1000"}}, {}, nullptr, {"I2C0 CLK 1000000", "I2C0 CLK ?"},
       {{clock, "1000"}}},
      {"ClockEmptiedIsRestored", {{clock, "3400"}, {clock, ""}}, {}, nullptr, {"I2C0 CLK 3400000", "I2C0 CLK ?"},
       {{clock, "3400"}}},
      {"ClockPastedLettersRestored", {{clock, "400"}, {clock, "12a"}}, {}, nullptr, {}, {{clock, "400"}}},
      // The field takes digits only: a pasted binary or hexadecimal text is no clock either (its
      // clamped form would not fit the field's four characters).
      {"ClockPastedBinaryRestored", {{clock, "400"}, {clock, "0b1"}}, {}, nullptr, {}, {{clock, "400"}}},
      {"ClockPastedHexRestored", {{clock, "400"}, {clock, "0x64"}}, {}, nullptr, {}, {{clock, "400"}}},

      // Target address: limited to a byte on apply, caption after it.
      {"AddressAboveByteHex", {{address, "0x1FF"}}, {}, nullptr, {}, {{address, "0xFF"}, {scan, "Scan Bus For Device at 0xFF"}}},
      {"AddressAboveByteDecimal", {{address, "300"}}, {}, nullptr, {}, {{address, "255"}, {scan, "Scan Bus For Device at 255"}}},
      {"AddressBinaryCaption", {{address, "0b1010"}}, {}, nullptr, {}, {{address, "0b1010"}, {scan, "Scan Bus For Device at 0b1010"}}},
      {"AddressAboveByteBinary", {{address, "0b111111111"}}, {}, nullptr, {},
       {{address, "0b11111111"}, {scan, "Scan Bus For Device at 0b11111111"}}},
      {"AddressKeptAsTyped", {{address, "0x0a"}}, {}, nullptr, {}, {{address, "0x0a"}, {scan, "Scan Bus For Device at 0x0a"}}},
      {"AddressZeroLeavesCaption", {{address, "0"}}, {}, nullptr, {}, {{address, "0"}, {scan, "Scan Entire Bus..."}}},
      {"AddressHexZeroLeavesCaption", {{address, "0x00"}}, {}, nullptr, {}, {{address, "0x00"}, {scan, "Scan Entire Bus..."}}},
      {"AddressOverlongSaturates", {{address, "0x8000000000000000"}}, {}, nullptr, {}, {{address, "0xFF"}}},
      {"AddressEmptiedDisablesGroups", {{address, "0x50"}, {address, ""}}, {}, nullptr, {},
       {{scan, "Scan Entire Bus..."}, {"enabled:gpbI2CRead", "0"}, {"enabled:gpbI2CReadRegister", "0"},
        {"enabled:gpbI2CWrite", "0"}}},

      // Single-address scans: decimal 8-bit address.
      {"Scan7bit", {{address, "0x50"}}, {}, scan, {"I2C0 SCAN 160"}, {{"enabled:gpbI2CRead", "1"}}},
      {"Scan8bit", {{address, "0x50"}}, {}, scan, {"I2C0 SCAN 80"}, {{"enabled:gpbI2CRead", "1"}}, {},
       QStringLiteral(" 1.0"), false},
      {"ScanNotFoundDisables", {{address, "0x51"}}, {}, scan, {"I2C0 SCAN 81"},
       {{"enabled:gpbI2CRead", "0"}, {"enabled:gpbI2CReadRegister", "0"}, {"enabled:gpbI2CWrite", "0"}}, {kNotFound},
       QStringLiteral(" 1.0"), false},
      {"ScanDecimal7bit", {{address, "80"}}, {}, scan, {"I2C0 SCAN 160"}},
      {"ScanBinary7bit", {}, {{address, "0b1010000"}}, scan, {"I2C0 SCAN 160"}},
      {"ScanUnappliedBeyondByte", {}, {{address, "0x1FF"}}, scan, {"I2C0 SCAN 1022"}, {}, {kPullUpMessage}},
      {"ScanZeroWithEntireBusCaption", {{address, "0"}}, {}, scan, {"I2C0 SCAN 0"}, {{scan, "Scan Entire Bus..."}}, {kNotFound}},
      {"ScanReadsUpToBadDigit", {}, {{address, "10x5"}}, scan, {"I2C0 SCAN 2"}, {}, {kNotFound}},
      {"ScanDecimalStopsAtLetter", {}, {{address, "1A"}}, scan, {"I2C0 SCAN 2"}, {}, {kNotFound}},
      {"ScanUpperCasePrefix", {}, {{address, "0X1A"}}, scan, {"I2C0 SCAN 52"}, {}, {kNotFound}},
      {"ScanPastedBlankRefused", {}, {{address, " 0x50"}}, scan, {}, {}, {kAddressRefused}},

      // Plain read: count clamped to 1..255, caption in the typed base.
      {"CountZero", {{count, "0"}}, {}, nullptr, {}, {{count, "1"}, {read, "Read 1 Byte"}}},
      {"CountAboveRange", {{count, "300"}}, {}, nullptr, {}, {{count, "255"}, {read, "Read 255 Bytes"}}},
      {"CountHexKept", {{count, "0x0A"}}, {}, nullptr, {}, {{count, "0x0A"}, {read, "Read 0x0A Bytes"}}},
      {"CountHexPadded", {{count, "0x5"}}, {}, nullptr, {}, {{count, "0x05"}, {read, "Read 0x05 Bytes"}}},
      {"CountPrefixOnly", {{count, "0x"}}, {}, nullptr, {}, {{count, "0x01"}, {read, "Read 0x01 Byte"}}},
      {"CountNotANumber", {{count, "1A"}}, {}, read, {}, {{count, ""}, {read, "Read 1 Byte"}}},
      {"Read7bit", {{count, "4"}}, {}, read, {"I2C0 REQ 0xA0 4"}},
      {"Read8bit", {{count, "4"}}, {}, read, {"I2C0 REQ 0x50 4"}, {}, {}, QStringLiteral(" 1.0"), false},
      {"ReadHexCount", {{count, "0x10"}}, {}, read, {"I2C0 REQ 0xA0 16"}},
      {"ReadUnappliedCountNotClamped", {}, {{count, "300"}}, read, {"I2C0 REQ 0xA0 300"}},
      {"ReadBinaryCount", {{count, "0b101"}}, {}, read, {"I2C0 REQ 0xA0 5"}, {{count, "0b00000101"}}},
      {"ReadBinaryAddress", {{count, "4"}}, {{address, "0b1010000"}}, read, {"I2C0 REQ 0xA0 4"}},
      {"ReadWithoutAddress", {{address, ""}, {count, "4"}}, {}, read, {}},
      {"ReadPastedCountRefused", {}, {{count, "4\n+RESET"}}, read, {},  {},
       {QStringLiteral("The Bytes To Read field holds a character that is not allowed there. Only hexadecimal digits "
                       "and \"x\" are allowed.")}},

      // Register address: clamped to 0..65535, caption from 1 on.
      {"RegisterPadded", {{reg, "0x5"}}, {}, nullptr, {}, {{reg, "0x05"}, {readReg, "Read Register 0x05"}}},
      {"RegisterSixteenBit", {{reg, "0x1FF"}}, {}, nullptr, {}, {{reg, "0x01FF"}, {readReg, "Read Register 0x01FF"}}},
      {"RegisterAboveRangeHex", {{reg, "0x12345"}}, {}, nullptr, {}, {{reg, "0xFFFF"}}},
      {"RegisterAboveRangeDecimal", {{reg, "70000"}}, {}, nullptr, {}, {{reg, "65535"}, {readReg, "Read Register 65535"}}},
      {"RegisterZeroLeavesCaption", {{reg, "0x00"}}, {}, nullptr, {}, {{readReg, "Read Register 0x00"}}},
      {"RegisterRead", {{reg, "0x10"}, {regCount, "2"}}, {}, readReg, {"I2C0 WHR 0xA0 0 2 1 10"}},
      {"RegisterEightBitHex", {}, {{reg, "0xFF"}}, readReg, {"I2C0 WHR 0xA0 0 1 1 FF"}},
      {"RegisterThreeDigitsIsSixteenBit", {}, {{reg, "0x0FF"}}, readReg, {"I2C0 WHR 0xA0 0 1 2 00FF"}},
      {"RegisterDecimal255", {}, {{reg, "255"}}, readReg, {"I2C0 WHR 0xA0 0 1 1 FF"}},
      {"RegisterDecimal256", {}, {{reg, "256"}}, readReg, {"I2C0 WHR 0xA0 0 1 2 0100"}},
      {"RegisterDecimal300", {}, {{reg, "300"}}, readReg, {"I2C0 WHR 0xA0 0 1 2 012C"}},
      {"RegisterWide", {{reg, "0x1234"}, {regCount, "4"}}, {}, readReg, {"I2C0 WHR 0xA0 0 4 2 1234"}},
      {"RegisterEmpty", {}, {{reg, ""}}, readReg, {"I2C0 WHR 0xA0 0 1 1 00"}},
      {"RegisterUnappliedAboveRange", {}, {{reg, "70000"}}, readReg, {"I2C0 WHR 0xA0 0 1 2 FFFF"}},
      {"RegisterBinary", {}, {{reg, "0b00010000"}}, readReg, {"I2C0 WHR 0xA0 0 1 1 10"}},
      {"RegisterBinaryAddress", {}, {{address, "0b1010000"}, {reg, "0x10"}}, readReg, {"I2C0 WHR 0xA0 0 1 1 10"}},
      {"RegisterSequence", {{reg, "0x10"}, {regCount, "2"}}, {}, readReg,
       {"I2C0 START 0xA0", "I2C0 WRITE 0x10", "I2C0 END R ", "I2C0 REQ 0xA0 2"}, {}, {}, v0},
      {"RegisterSequenceSixteenBit", {{reg, "0x1234"}}, {}, readReg,
       {"I2C0 START 0xA0", "I2C0 WRITE 0x12", "I2C0 WRITE 0x34", "I2C0 END R ", "I2C0 REQ 0xA0 1"}, {}, {}, v0},
      {"RegisterSequenceTypedBase", {{reg, "300"}}, {}, readReg,
       {"I2C0 START 0xA0", "I2C0 WRITE 1", "I2C0 WRITE 44", "I2C0 END R ", "I2C0 REQ 0xA0 1"}, {}, {}, v0},
      {"RegisterSequenceEmpty", {}, {{reg, ""}}, readReg,
       {"I2C0 START 0xA0", "I2C0 WRITE ", "I2C0 END R ", "I2C0 REQ 0xA0 1"}, {}, {kWriteFailed}, v0},
      {"RegisterPastedLineBreakRefused", {}, {{reg, "0x10\n+BTLDR"}}, readReg, {}, {},
       {QStringLiteral("The Register Address field holds a character that is not allowed there. Only hexadecimal "
                       "digits and \"x\" are allowed.")},
       v0},

      // Register byte count: 0..255, sent as typed.
      {"RegisterCountZero", {{reg, "0x10"}, {regCount, "0"}}, {}, readReg, {"I2C0 WHR 0xA0 0 0 1 10"}, {{regCount, "0"}}},
      // Without a count nothing is sent in either form (not a command with an empty word).
      {"RegisterCountEmpty", {{reg, "0x10"}}, {{regCount, ""}}, readReg, {}, {}, {kRegisterCountEmpty}},
      {"RegisterCountEmptySequence", {{reg, "0x10"}}, {{regCount, ""}}, readReg, {}, {}, {kRegisterCountEmpty}, v0},
      {"RegisterCountAsTyped", {{reg, "0x10"}, {regCount, "0x05"}}, {}, readReg, {"I2C0 WHR 0xA0 0 0x05 1 10"}},
      {"RegisterWithoutAddress", {{address, ""}, {reg, "0x10"}}, {}, readReg, {"I2C0 WHR 0x0 0 1 1 10"}, {}, {kWriteFailed}},

      // Write: one WHR command, or the buffered sequence with the command-set version 0.
      {"Write", {}, {{data, "01 02"}}, write, {"I2C0 WHR 0x50 1 0 2 0102"}, {{write, "Write 2 Bytes"}}, {},
       QStringLiteral(" 1.0"), false},
      {"WriteRepeatedStart", {}, {{data, "01 02"}}, write, {"I2C0 WHR 0x50 0 0 2 0102"}, {}, {}, QStringLiteral(" 1.0"),
       false, true},
      {"Write7bit", {}, {{data, "01 02"}}, write, {"I2C0 WHR 0xA0 1 0 2 0102"}},
      {"WriteDecimalAddress", {{address, "80"}}, {{data, "01 02"}}, write, {"I2C0 WHR 0x50 1 0 2 0102"}, {}, {},
       QStringLiteral(" 1.0"), false},
      {"WriteBinaryAddress", {}, {{address, "0b1010000"}, {data, "01"}}, write, {"I2C0 WHR 0xA0 1 0 1 01"}},
      {"Write7bitAboveRange", {}, {{address, "0xFF"}, {data, "01"}}, write, {"I2C0 WHR 0x1FE 1 0 1 01"}, {}, {kWriteFailed}},
      {"WriteMixedPrefixes", {}, {{data, "ff 0x1"}}, write, {"I2C0 WHR 0xA0 1 0 2 FF01"}},
      {"WriteByteOutOfRange", {}, {{data, "100"}}, write, {}, {}, {"Out of byte range (0-FF): 0x100 (256)"}},
      {"WriteOneByteOutOfRange", {}, {{data, "01 1FF 02"}}, write, {}, {}, {"Out of byte range (0-FF): 0x1FF (511)"}},
      {"WriteManyDigitsRefused", {}, {{data, "FFFFFFFFFFFFFFFFFFFF"}}, write, {}, {},
       {"Out of byte range (0-FF): 0xFFFFFFFFFFFFFFFFFFFF (18446744073709551615)"}},
      {"WriteDoubleBlank", {}, {{data, "01  02"}}, write, {"I2C0 WHR 0xA0 1 0 2 0102"}, {{write, "Write 2 Bytes"}}},
      {"WriteTrailingBlank", {}, {{data, "01 02 "}}, write, {"I2C0 WHR 0xA0 1 0 2 0102"}, {{write, "Write 2 Bytes"}}},
      {"WriteBlanksOnly", {}, {{data, "  "}}, write, {}, {{write, "Write 0 Byte"}}},
      {"WriteEmpty", {}, {{data, ""}}, write, {}, {{write, "Write 0 Byte"}}},
      {"WriteWithoutAddress", {{address, ""}}, {{data, "01"}}, write, {}, {{write, "Write 1 Byte"}}},
      {"WriteBuffered", {}, {{data, "01 02"}}, write,
       {"BUF0 CLEAR", "BUF0 WRITE 0 01 02", "I2C0 START 0xA0", "I2C0 WRITE BUF0 2", "I2C0 END"}, {}, {}, v0},
      {"WriteBufferedRepeatedStart", {}, {{data, "01 02"}}, write,
       {"BUF0 CLEAR", "BUF0 WRITE 0 01 02", "I2C0 START 0xA0", "I2C0 WRITE BUF0 2", "I2C0 END R"}, {}, {}, v0, true,
       true},
      {"WriteBufferedUnchecked", {}, {{data, "1FF"}}, write,
       {"BUF0 CLEAR", "BUF0 WRITE 0 1FF", "I2C0 START 0xA0", "I2C0 WRITE BUF0 1", "I2C0 END"}, {}, {kWriteFailed}, v0},
      {"WriteBufferedLineBreaksAreBlanks", {}, {{data, "01\n02\t03"}}, write,
       {"BUF0 CLEAR", "BUF0 WRITE 0 01 02 03", "I2C0 START 0xA0", "I2C0 WRITE BUF0 3", "I2C0 END"},
       {{write, "Write 3 Bytes"}}, {}, v0},
      // The buffer's fill command would pass the command length limit: refused before "BUF0 CLEAR".
      {"WriteBufferedTooLong", {}, {{data, QStringLiteral("01 ").repeated(5500)}}, write, {}, {},
       {QStringLiteral("The command is longer than 16384 bytes and was not sent.")}, v0},
      {"WritePastedCommandRefused", {}, {{data, "01\n+BTLDR"}}, write, {}, {}, {kDataRefused}, v0},
  };
}

// Runs all rows in one test, not as a parameter suite, so that a single connected fixture serves
// every row.
class I2CInputTable : public ::testing::Test {
 protected:
  // The assertion aborts the test before any row runs if the simulated adapter did not connect.
  void SetUp() override {
    ASSERT_TRUE(wire.connected);
    // The parent of btnActivateI2C is taken as the I2C tab page; setCurrentWidget switches tabs
    // only if it is a page of tabMain.
    window().tabMain->setCurrentWidget(window().btnActivateI2C->parentWidget());
    // A device at 0x50 as well, so that the 8-bit form of the target answers.
    wire.sim.withState([](sim::DeviceState& s) { s.i2cDevices.insert(0x50, {}); });
  }

  // Looks the control up by object name anywhere below the window; returns null when no child
  // carries that name.
  QWidget* control(const char* name) { return window().findChild<QWidget*>(QString::fromLatin1(name)); }

  // Gives the text a row's shows entry is compared with; keys that start with "enabled:" name a
  // group instead and give its enabled state.
  QString textOf(const char* name) {
    const QString key = QString::fromLatin1(name);
    if (key.startsWith(QStringLiteral("enabled:"))) {
      // mid(8) drops the eight characters of "enabled:", leaving the group's object name.
      return window().findChild<QWidget*>(key.mid(8))->isEnabled() ? QStringLiteral("1") : QStringLiteral("0");
    }
    // A line edit gives its text, a plain text area its plain text, and any other control is read
    // as a button caption; a control of another kind would make the last cast null.
    QWidget* w = control(name);
    if (auto* field = qobject_cast<QLineEdit*>(w)) return field->text();
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) return area->toPlainText();
    return qobject_cast<QAbstractButton*>(w)->text();
  }

  // Sets the text directly, without key events, so nothing is applied until Return is sent; the
  // data field is a plain text area and every other field a line edit.
  void setText(const char* name, const QString& text) {
    QWidget* w = control(name);
    if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
      area->setPlainText(text);
    } else {
      qobject_cast<QLineEdit*>(w)->setText(text);
    }
  }

  // Every row starts from the same tab: fields and captions as at start, target 0x50 applied.
  void reset(const Row& row) {
    MainWindow& w = window();
    // The version decides which command forms the window builds for this row.
    wire.adapter->setCMDVersion(row.version);
    // Drops any sequence a previous row left open, such as one whose write failed, so this row
    // starts from none.
    wire.adapter->activeSequence.reset();
    // Matches the field's 400 below, so that applying an unchanged clock compares equal and sends
    // nothing.
    wire.adapter->i2c0FreqKHz = 400;
    // Both radios are set explicitly, so the address form never depends on the previous row.
    w.rdoAddress7bit->setChecked(row.sevenBit);
    w.rdoAddress8bit->setChecked(!row.sevenBit);
    w.chkI2CSendRepeatedStart->setChecked(row.repeatedStart);
    // Start values of the fields and captions; rows that check a caption after a press expect the
    // caption derived from the value that was applied.
    w.txtI2CClockFreqKHz->setText(QStringLiteral("400"));
    w.txtI2CBytesToRead->setText(QStringLiteral("1"));
    w.txtI2CReadRegisterAddress->setText(QStringLiteral("0x00"));
    w.txtI2CReadRegBytesToRead->setText(QStringLiteral("1"));
    w.txtI2CWriteBytes->setPlainText(QStringLiteral("0x00"));
    w.txtI2CTargetDeviceAddress->setText(QStringLiteral("0x50"));
    w.btnI2CScan->setText(QStringLiteral("Scan Entire Bus..."));
    w.btnI2CReadBytes->setText(QStringLiteral("Read 1 Byte"));
    w.btnI2CReadRegister->setText(QStringLiteral("Read Register 0x00"));
    // As the adapter's report of I2C mode and a found target leave the tab.
    for (QGroupBox* group : {w.gpbI2CSettings, w.gpbI2CTarget, w.gpbI2CRead, w.gpbI2CReadRegister, w.gpbI2CWrite}) {
      group->setEnabled(true);
    }
    // Processes the events the setters above queued, then drops everything received and shown so
    // far, so only this row's own traffic is compared.
    wire.settle(0);
    wire.sim.clearReceived();
    wire.services.messages.clear();
  }

  // The fixture's window, which every row drives.
  MainWindow& window() { return *wire.window; }

  // The connected simulated adapter with its window and recorded messages, shared by all rows.
  I2CWindowFixture wire;
};

// A failing row does not stop the loop; only a failed ASSERT ends the test and skips the remaining
// rows.
TEST_F(I2CInputTable, EveryRowOnTheWire) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    reset(row);
    for (const auto& [name, text] : row.applied) {
      setText(name, text);
      // Return applies only on an enhanceTextField; the assertion stops the test if a row applies
      // to another kind of control.
      auto* field = qobject_cast<enhanceTextField*>(control(name));
      ASSERT_NE(field, nullptr) << name;
      QTest::keyClick(field, Qt::Key_Return);
      wire.settle(40);
    }
    // Typed texts are set but not applied; presses then read the raw text, such as an unclamped
    // count of 300 sent as it is.
    for (const auto& [name, text] : row.typed) setText(name, text);
    // pushButton is the window's own way of pressing a button, used here and in the other tests
    // alike.
    if (row.press) MainWindow::pushButton(qobject_cast<QAbstractButton*>(control(row.press)));
    // A row that expects silence waits longer, 150 ms, so that a command sent by mistake has time
    // to reach the wire.
    wire.settle(row.wire.isEmpty() ? 150 : 80);

    // Comparing joined strings prints the whole sequence on a mismatch rather than a list
    // difference.
    EXPECT_EQ(wire.commands().join(u'|').toStdString(), row.wire.join(u'|').toStdString());
    // Only the controls a row lists are checked; any other control may hold anything.
    for (const auto& [name, text] : row.shows) EXPECT_EQ(textOf(name).toStdString(), text.toStdString()) << name;
    EXPECT_EQ(wire.services.messages.join(u'|').toStdString(), row.messages.join(u'|').toStdString());
  }
}

}  // namespace
