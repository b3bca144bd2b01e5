// Text pasted into a field that is then used: text that is no valid entry is refused with a
// message and sends nothing, unless the field itself puts it right in sight of the user.
#include <QClipboard>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTest>

#include "integration/robustness/robustWindowFixture.h"

namespace {

using robust::Mode;

struct PasteCase {
  const char* name;
  Mode mode;
  std::function<QWidget*(MainWindow&)> field;  // pasted into
  QString pasted;
  std::function<void(MainWindow&)> use;        // then used, the other fields holding valid entries
  QStringList sent;                            // commands on the wire
  QString message;                             // the one message shown begins so; empty: none
};

// A click with the mouse: the button takes the focus from the field first.
void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

void fillI2C(MainWindow& w) {
  for (QGroupBox* group : {w.gpbI2CRead, w.gpbI2CReadRegister, w.gpbI2CWrite}) group->setEnabled(true);
  w.txtI2CTargetDeviceAddress->setText("0x50");
  w.txtI2CBytesToRead->setText("4");
  w.txtI2CReadRegisterAddress->setText("0x10");
  w.txtI2CReadRegBytesToRead->setText("2");
  w.txtI2CWriteBytes->setPlainText("01 02");
}

const QString kNul = QStringLiteral("0x5") + QChar(0) + QStringLiteral("0");
const QString kAddressRefused = QStringLiteral(
    "The Address field holds a character that is not allowed there. Only hexadecimal digits and \"x\" are allowed.");
const QString kDataRefused = QStringLiteral(
    "The Write Hex Data field holds a character that is not allowed there. Only hexadecimal digits, \"x\" and "
    "blanks are allowed.");

QWidget* address(MainWindow& w) { return w.txtI2CTargetDeviceAddress; }
void readBytes(MainWindow& w) { press(w.btnI2CReadBytes); }
void readRegister(MainWindow& w) { press(w.btnI2CReadRegister); }
void writeBytes(MainWindow& w) { press(w.btnI2CWriteBytes); }

const PasteCase kCases[] = {
    {"AddressWithLineBreak", Mode::I2C, address, QStringLiteral("12\n34"), readBytes, {}, kAddressRefused},
    {"AddressWithNul", Mode::I2C, address, kNul, writeBytes, {}, kAddressRefused},
    {"AddressNotAscii", Mode::I2C, address, QStringLiteral("\u00e9"), [](MainWindow& w) { press(w.btnI2CScan); }, {},
     kAddressRefused},
    {"WriteDataWithNul", Mode::I2C, [](MainWindow& w) -> QWidget* { return w.txtI2CWriteBytes; }, kNul, writeBytes, {},
     kDataRefused},
    {"WriteDataHuge", Mode::I2C, [](MainWindow& w) -> QWidget* { return w.txtI2CWriteBytes; }, QString(5000, u'1'),
     writeBytes, {}, QStringLiteral("Out of byte range (0-FF): 0x111")},
    // A line break separates bytes like a blank.
    {"WriteDataOverTwoLines", Mode::I2C, [](MainWindow& w) -> QWidget* { return w.txtI2CWriteBytes; },
     QStringLiteral("12\n34"), writeBytes, {"I2C0 WHR 0xA0 1 0 2 1234"}, {}},
    // The count field keeps only what it may hold, here nothing: a read of no count is not sent,
    // and the press says why.
    {"RegisterCountNotAscii", Mode::I2C, [](MainWindow& w) -> QWidget* { return w.txtI2CReadRegBytesToRead; },
     QStringLiteral("\u00e9"), readRegister, {},
     QStringLiteral("The Bytes To Read field of Read Register is empty.")},
    {"ClockWithLineBreak", Mode::I2C, [](MainWindow& w) -> QWidget* { return w.txtI2CClockFreqKHz; },
     QStringLiteral("12\n34"), [](MainWindow& w) { QTest::keyClick(w.txtI2CClockFreqKHz, Qt::Key_Return); }, {}, {}},
    {"TransferWithNul", Mode::SPI, [](MainWindow& w) -> QWidget* { return w.txtSPITransfer; }, kNul,
     [](MainWindow& w) { press(w.btnSPITransfer); }, {},
     QStringLiteral("Only hexadecimal bytes separated by blanks or commas can be transferred: U+0000 is not allowed.")},
    {"TransferNotAscii", Mode::SPI, [](MainWindow& w) -> QWidget* { return w.txtSPITransfer; },
     QStringLiteral("01 \u00e9"), [](MainWindow& w) { press(w.btnSPITransfer); }, {},
     QStringLiteral("Only hexadecimal bytes separated by blanks or commas can be transferred: \"\u00e9\" is not allowed.")},
    // Out of range is held at the limit, in sight, and that is sent.
    {"BaudHuge", Mode::UART, [](MainWindow& w) -> QWidget* { return w.txtUartBaudRate; }, QString(5000, u'1'),
     [](MainWindow& w) { QTest::keyClick(w.txtUartBaudRate, Qt::Key_Return); }, {"UART0 BAUD 1000000", "UART0 BAUD ?"},
     {}},
};

class PastedInput : public robust::RobustWindow {};

// The table's rows in order on one connection: the I2C rows, then SPI, then UART.
TEST_F(PastedInput, IsRefusedWithAMessageOrSentAsShown) {
  MainWindow& w = *f.window;
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  Mode entered = Mode::IO;
  for (const PasteCase& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.mode != entered) {
      ASSERT_NO_FATAL_FAILURE(enter(c.mode));
      entered = c.mode;
    }
    fillI2C(w);
    w.txtSPITransfer->setPlainText("01 02");
    w.txtUartBaudRate->setText("115200");
    QWidget* field = c.field(w);
    QGuiApplication::clipboard()->setText(c.pasted);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(settle());
    f.services.messages.clear();
    const qsizetype before = f.commands().size();
    c.use(w);
    ASSERT_TRUE(settle(100));
    EXPECT_EQ(f.commands().mid(before), c.sent);
    if (c.message.isEmpty()) {
      EXPECT_EQ(f.services.messages, QStringList());
    } else {
      ASSERT_EQ(f.services.messages.size(), 1);
      EXPECT_TRUE(f.services.messages[0].startsWith(c.message)) << f.services.messages[0].left(200).toStdString();
    }
  }
}

}  // namespace
