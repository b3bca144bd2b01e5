// The I2C tab's keyed updates as the reply handler calls them: what each key and value does to the
// tab's controls, and that none of them sends anything.
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "I2CWindowFixture.h"

namespace {

// One keyed update, passed to updateI2CPanel as the reply handler would, and the tab as it must
// look afterwards.
struct KeyCase {
  const char* name;
  // Passed as written; the cases "clk", "Pull" and "txdbytes" show that the key matches regardless
  // of case, while "SCANS" matches no key.
  const char* key;
  // For CLK, a value in Hz whose kHz are cut, not rounded: 400999 shows "400" and 999 shows "0".
  qint64 value;
  const char* clock;     // clock field afterwards
  // The "Disabled" radio must then be its opposite; any PULL value other than 1, such as 2, leaves
  // "Disabled" selected.
  bool pullEnabled;      // "Enabled" selected afterwards
  // True only when all three groups are enabled; in this table only SCAN with 1 enables them.
  bool groupsEnabled;    // Read, Read Register and Write afterwards
  // Compared with all shown messages joined by '|'.
  const char* message;   // "" for none
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// A fresh window and connected adapter for each case; window and services bind to members of wire,
// which works because wire is declared, and so built, first.
class I2CKeyedUpdate : public ::testing::TestWithParam<KeyCase> {
 protected:
  I2CWindowFixture wire;
  MainWindow& window = *wire.window;
  RecordingServices& services = wire.services;
};

TEST_P(I2CKeyedUpdate, ChangesOnlyWhatItsKeyOwns) {
  const KeyCase& c = GetParam();
  ASSERT_TRUE(wire.connected);
  // As an adapter that just reported its pull-ups would leave it.
  wire.adapter->i2c0PullEnabled = QString::fromLatin1(c.key).compare(QStringLiteral("pull"), Qt::CaseInsensitive) == 0 &&
                                            c.value == 1
                                        ? 1
                                        : 0;
  // Called directly, with no reply on the wire, so any command seen afterwards comes from the
  // update itself.
  window.updateI2CPanel(QString::fromLatin1(c.key), c.value);
  EXPECT_EQ(window.txtI2CClockFreqKHz->text(), QString::fromLatin1(c.clock));
  EXPECT_EQ(window.rdoI2CPullUpsEnabled->isChecked(), c.pullEnabled);
  EXPECT_EQ(window.rdoI2CPullUpsDisabled->isChecked(), !c.pullEnabled);
  EXPECT_EQ(window.gpbI2CRead->isEnabled() && window.gpbI2CReadRegister->isEnabled() && window.gpbI2CWrite->isEnabled(),
            c.groupsEnabled);
  EXPECT_EQ(services.messages.join(u'|'), QString::fromLatin1(c.message));
  // No keyed update adds an entry to the transaction log.
  EXPECT_EQ(window.lstI2CTransactionLog->topLevelItemCount(), 0);
  EXPECT_EQ(wire.adapter->i2c0FreqKHz, 400);  // the window never changes the adapter's clock
  // Waits 60 ms so that a command queued by a signal the update emitted would reach the wire
  // before the check.
  wire.settle(60);
  EXPECT_TRUE(wire.commands().isEmpty()) << wire.commands().join(u'|').toStdString();
}

// Each case's name becomes the test name through the generator below.
INSTANTIATE_TEST_SUITE_P(
    Keys, I2CKeyedUpdate,
    ::testing::Values(KeyCase{"Clock400", "CLK", 400000, "400", false, false, ""},
                      KeyCase{"ClockCutNotRounded", "CLK", 400999, "400", false, false, ""},
                      KeyCase{"ClockBelowOneKHz", "CLK", 999, "0", false, false, ""},
                      KeyCase{"Clock3400", "CLK", 3400000, "3400", false, false, ""},
                      KeyCase{"ClockKeyInLowerCase", "clk", 100000, "100", false, false, ""},
                      KeyCase{"PullEnabled", "PULL", 1, "400", true, false, ""},
                      KeyCase{"PullDisabled", "Pull", 0, "400", false, false, ""},
                      KeyCase{"PullOtherValue", "PULL", 2, "400", false, false, ""},
                      KeyCase{"ScanFound", "SCAN", 1, "400", false, true, ""},
                      KeyCase{"ScanNotFound", "SCAN", 0, "400", false, false, ""},
                      KeyCase{"UnknownKey", "SCANS", 1, "400", false, false, ""},
                      KeyCase{"NoBytesReceived", "RXDBytes", 0, "400", false, false, "No Bytes Received!"},
                      KeyCase{"WriteRefused", "TXDBytes", 0, "400", false, false, "Failed to write bytes!"},
                      KeyCase{"WriteOtherValue", "txdbytes", 2, "400", false, false, "Failed to write bytes!"},
                      KeyCase{"WriteReadRefused", "TXDWHRBytes", 0, "400", false, false, "Failed to write bytes!"},
                      KeyCase{"ReadBackRefused", "RXDWHRBytes", 0, "400", false, false, "Failed to write bytes!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// No adapter in use: every button of the tab does nothing and says nothing; the fields are still
// clamped when applied.
TEST(I2CWithoutAdapter, ButtonsDoNothingAndFieldsStillClamp) {
  // Recorder for the messages the window shows; it must stay empty throughout.
  RecordingServices services{0.0};
  I2CTestWindow window;
  window.txtI2CTargetDeviceAddress->setText(QStringLiteral("0x50"));
  window.txtI2CWriteBytes->setPlainText(QStringLiteral("01 02"));
  // The pull-up radio is pressed as well, so that a pull command could be seen if one were sent.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           window.btnActivateI2C, window.btnI2CScan, window.btnI2CReadBytes, window.btnI2CReadRegister,
           window.btnI2CWriteBytes, window.rdoI2CPullUpsEnabled}) {
    MainWindow::pushButton(button);
  }
  window.txtI2CBytesToRead->setText(QStringLiteral("300"));
  // Emits the field's apply signal directly, with no key event and no adapter.
  emit window.txtI2CBytesToRead->ApplyValue();
  // Clamping needs no adapter: 300 becomes the limit 255 and the caption follows.
  EXPECT_EQ(window.txtI2CBytesToRead->text(), QStringLiteral("255"));
  EXPECT_EQ(window.btnI2CReadBytes->text(), QStringLiteral("Read 255 Bytes"));
  // Nothing was queued for sending by any of the presses or the apply.
  EXPECT_EQ(window.queue->size(), 0);
  EXPECT_TRUE(services.messages.isEmpty());
}

}  // namespace
