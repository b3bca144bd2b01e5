// The adapter's commands and replies end to end: builders and sequences queue, the worker writes
// to a pseudo-terminal, the simulated adapter answers, and the answers come back as batches.
#include <gtest/gtest.h>

#include <functional>

#include "protocol/versionSequence.h"
#include "support/wireFixture.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;
using Builder = std::function<void(tarvoHostAdapter&)>;

// Runs each test over the wireFixture's connected pseudo-terminal.
class adapterOverPtyTest : public ::testing::Test, protected wireFixture {
 protected:
  // EXPECT rather than ASSERT: a failed connection is reported, but the test body still runs.
  adapterOverPtyTest() { EXPECT_TRUE(connected); }
};

struct BuilderCase {
  const char* name;
  Builder build;
  // Every command the builder must queue, in write order, as text without '\n' plus the state the
  // queue entry must carry.
  QList<QPair<QByteArray, State>> commands;  // text without line ending, state
};

void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

// The out-of-range cases (IO mode 7, 9 and -1, IO value 5, PWM frequency 6) expect the text to be
// written as given with the state fwVersionQuery. Frequencies are given in kHz and written in Hz
// without digit grouping (400 gives 400000). setLED must return false while still queuing "+LED 1
// 2 3". The 8-bit register read writes only the third argument; the 16-bit one writes the second
// and third. writeBytesI2C counts the buffer's bytes ("01 02 03" gives 3) and ends with "END R"
// for a repeated start.
const BuilderCase kBuilderCases[] = {
    {"getOperationMode", [](auto& a) { a.getOperationMode(); }, {{"+MODE 0 ?", tarvoHostAdapter::modeQuery}}},
    {"getIOpinOpMode", [](auto& a) { a.getIOpinOpMode(3); }, {{"IO3 MODE ?", tarvoHostAdapter::io3ModeQuery}}},
    {"getIOpinOpModeOutOfRange", [](auto& a) { a.getIOpinOpMode(7); }, {{"IO7 MODE ?", tarvoHostAdapter::fwVersionQuery}}},
    {"getIOpinOpModeNegative", [](auto& a) { a.getIOpinOpMode(-1); }, {{"IO-1 MODE ?", tarvoHostAdapter::fwVersionQuery}}},
    {"getIOpinValue", [](auto& a) { a.getIOpinValue(0); }, {{"IO0 VALUE ?", tarvoHostAdapter::io0ValueQuery}}},
    {"getIOpinValueLastPin", [](auto& a) { a.getIOpinValue(4); }, {{"IO4 VALUE ?", tarvoHostAdapter::io4ValueQuery}}},
    {"getIOpinValueOutOfRange", [](auto& a) { a.getIOpinValue(5); }, {{"IO5 VALUE ?", tarvoHostAdapter::fwVersionQuery}}},
    {"getI2CFrequencyKHz", [](auto& a) { a.getI2CFrequencyKHz(); }, {{"I2C0 CLK ?", tarvoHostAdapter::i2cClockQuery}}},
    {"getI2CPullUps", [](auto& a) { a.getI2CPullUps(); }, {{"I2C0 PULL ?", tarvoHostAdapter::i2cPullQuery}}},
    {"getSPIBitOrder", [](auto& a) { a.getSPIBitOrder(); }, {{"SPI0 ORDER ?", tarvoHostAdapter::spiOrderQuery}}},
    {"getSPIFrequencyKHz", [](auto& a) { a.getSPIFrequencyKHz(); }, {{"SPI0 CLK ?", tarvoHostAdapter::spiClockQuery}}},
    {"getSPIMode", [](auto& a) { a.getSPIMode(); }, {{"SPI0 MODE ?", tarvoHostAdapter::spiModeQuery}}},
    {"getSPITXBits", [](auto& a) { a.getSPITXBits(); }, {{"SPI0 TXBITS ?", tarvoHostAdapter::spiTxBitsQuery}}},
    {"getUartBaudRate", [](auto& a) { a.getUartBaudRate(); }, {{"UART0 BAUD ?", tarvoHostAdapter::uartBaudQuery}}},
    {"getUARTDataBits", [](auto& a) { a.getUARTDataBits(); }, {{"UART0 DATABITS ?", tarvoHostAdapter::uartDataBitsQuery}}},
    {"getUARTParity", [](auto& a) { a.getUARTParity(); }, {{"UART0 PARITY ?", tarvoHostAdapter::uartParityQuery}}},
    {"getUartStopBits", [](auto& a) { a.getUartStopBits(); }, {{"UART0 STOPBITS ?", tarvoHostAdapter::uartStopBitsQuery}}},
    {"setOperationMode", [](auto& a) { a.setOperationMode("I2C"); }, {{"+MODE 0 I2C", tarvoHostAdapter::modeSet}}},
    {"setIOpinOpMode", [](auto& a) { a.setIOpinOpMode(1, "AOUT"); }, {{"IO1 MODE AOUT", tarvoHostAdapter::io1ModeSet}}},
    {"setIOpinOpModeOutOfRange", [](auto& a) { a.setIOpinOpMode(9, "DIN"); }, {{"IO9 MODE DIN", tarvoHostAdapter::fwVersionQuery}}},
    {"setIOpinValue", [](auto& a) { a.setIOpinValue(4, "HIGH"); }, {{"IO4 VALUE HIGH", tarvoHostAdapter::io4ValueSet}}},
    {"setIOpinValueDecimal", [](auto& a) { a.setIOpinValue(2, "512"); }, {{"IO2 VALUE 512", tarvoHostAdapter::io2ValueSet}}},
    {"setIOpinValueOutOfRange", [](auto& a) { a.setIOpinValue(5, "LOW"); }, {{"IO5 VALUE LOW", tarvoHostAdapter::fwVersionQuery}}},
    {"setIOpinPWMFreq", [](auto& a) { a.setIOpinPWMFreq(0, 1000); }, {{"IO0 PWMFREQ 1000", tarvoHostAdapter::io0PwmFreqSet}}},
    {"setIOpinPWMFreqLastPin", [](auto& a) { a.setIOpinPWMFreq(4, 50); }, {{"IO4 PWMFREQ 50", tarvoHostAdapter::io4PwmFreqSet}}},
    {"setIOpinPWMFreqOutOfRange", [](auto& a) { a.setIOpinPWMFreq(6, 1); }, {{"IO6 PWMFREQ 1", tarvoHostAdapter::fwVersionQuery}}},
    {"setLEDRGB", [](auto& a) { a.setLEDRGB(255, 0, 16); }, {{"+LED 255 0 16", tarvoHostAdapter::ledSet}}},
    {"setLED", [](auto& a) { EXPECT_FALSE(a.setLED("1 2 3")); }, {{"+LED 1 2 3", tarvoHostAdapter::ledSet}}},
    {"setI2CFrequencyKHz", [](auto& a) { a.setI2CFrequencyKHz(400); }, {{"I2C0 CLK 400000", tarvoHostAdapter::i2cClockSet}}},
    {"setI2CFrequencyKHzNoGrouping", [](auto& a) { a.setI2CFrequencyKHz(1000); }, {{"I2C0 CLK 1000000", tarvoHostAdapter::i2cClockSet}}},
    {"setI2CPullUpsOn", [](auto& a) { a.setI2CPullUps("EN"); }, {{"I2C0 PULL EN", tarvoHostAdapter::i2cPullSet}}},
    {"setI2CPullUpsOff", [](auto& a) { a.setI2CPullUps("DIS"); }, {{"I2C0 PULL DIS", tarvoHostAdapter::i2cPullSet}}},
    {"setSPIBitOrder", [](auto& a) { a.setSPIBitOrder("LSB"); }, {{"SPI0 ORDER LSB", tarvoHostAdapter::spiOrderSet}}},
    {"setSPIFrequencyKHz", [](auto& a) { a.setSPIFrequencyKHz(24000); }, {{"SPI0 CLK 24000000", tarvoHostAdapter::spiClockSet}}},
    {"setSPIFrequencyKHzSlowest", [](auto& a) { a.setSPIFrequencyKHz(500); }, {{"SPI0 CLK 500000", tarvoHostAdapter::spiClockSet}}},
    {"setUartBaudRate", [](auto& a) { a.setUartBaudRate(9600); }, {{"UART0 BAUD 9600", tarvoHostAdapter::uartBaudSet}}},
    {"setUartBaudRateNoGrouping", [](auto& a) { a.setUartBaudRate(1000000); }, {{"UART0 BAUD 1000000", tarvoHostAdapter::uartBaudSet}}},
    {"scanI2CWholeBus", [](auto& a) { a.scanI2C(""); }, {{"I2C0 SCAN", tarvoHostAdapter::i2cScanBus}}},
    {"scanI2CSingleAddress", [](auto& a) { a.scanI2C("160"); }, {{"I2C0 SCAN 160", tarvoHostAdapter::i2cScanAddress}}},
    {"requestBytesI2C", [](auto& a) { a.requestBytesI2C("0xA0", 4); }, {{"I2C0 REQ 0xA0 4", tarvoHostAdapter::i2cRequest}}},
    {"readRegisterI2C8Bit", [](auto& a) { a.readRegisterI2C("0xA0", "0x01", "0x10", "2", false); },
     {{"I2C0 START 0xA0", tarvoHostAdapter::i2cStart},
      {"I2C0 WRITE 0x10", tarvoHostAdapter::i2cWrite},
      {"I2C0 END R ", tarvoHostAdapter::i2cEnd},
      {"I2C0 REQ 0xA0 2", tarvoHostAdapter::i2cRequest}}},
    {"readRegisterI2C16Bit", [](auto& a) { a.readRegisterI2C("0xA0", "0x01", "16", "3", true); },
     {{"I2C0 START 0xA0", tarvoHostAdapter::i2cStart},
      {"I2C0 WRITE 0x01", tarvoHostAdapter::i2cWrite},
      {"I2C0 WRITE 16", tarvoHostAdapter::i2cWrite},
      {"I2C0 END R ", tarvoHostAdapter::i2cEnd},
      {"I2C0 REQ 0xA0 3", tarvoHostAdapter::i2cRequest}}},
    {"writeBytesI2C", [](auto& a) { a.writeBytesI2C("0xA0", "01 02 03", false); },
     {{"BUF0 CLEAR", tarvoHostAdapter::bufferClear},
      {"BUF0 WRITE 01 02 03", tarvoHostAdapter::bufferWrite},
      {"I2C0 START 0xA0", tarvoHostAdapter::i2cStart},
      {"I2C0 WRITE BUF0 3", tarvoHostAdapter::i2cWrite},
      {"I2C0 END", tarvoHostAdapter::i2cEnd}}},
    {"writeBytesI2CRepeatedStart", [](auto& a) { a.writeBytesI2C("0x42", "0xFF", true); },
     {{"BUF0 CLEAR", tarvoHostAdapter::bufferClear},
      {"BUF0 WRITE 0xFF", tarvoHostAdapter::bufferWrite},
      {"I2C0 START 0x42", tarvoHostAdapter::i2cStart},
      {"I2C0 WRITE BUF0 1", tarvoHostAdapter::i2cWrite},
      {"I2C0 END R", tarvoHostAdapter::i2cEnd}}},
    {"setSPIChipSelectPin", [](auto& a) { a.setSPIChipSelectPin(); },
     {{"IO1 MODE DOUT", tarvoHostAdapter::io1ModeSet}, {"IO1 VALUE LOW", tarvoHostAdapter::io1ValueSet}}},
};

class adapterOverPtyBuilderTest : public adapterOverPtyTest, public ::testing::WithParamInterface<BuilderCase> {};

TEST_P(adapterOverPtyBuilderTest, WritesTheExactTextWithItsState) {
  const BuilderCase& c = GetParam();
  // setSPIChipSelectPin reads these window values: chip select 1 with "Active High" is expected to
  // give "IO1 MODE DOUT" then "IO1 VALUE LOW". They are set for every case.
  window.spiChipSelect = 1;
  window.spiPolarity = "Active High";
  c.build(*adapter);

  QByteArray expected;
  for (const auto& [text, state] : c.commands) {
    SCOPED_TRACE(text.toStdString());
    expected += text + '\n';
    // One command is checked at a time: the simulator must have heard this text, and the queue
    // head must be the same text and state, queued on its own rather than as part of a sequence.
    ASSERT_EQ(sim.nextCommand(), text);
    const auto head = queue().peek();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->cmd.toUtf8(), text);
    EXPECT_EQ(head->cmdEnum, state);
    EXPECT_FALSE(head->sequence);
    // Retire it as a reply would, so that the worker writes the next one.
    EXPECT_TRUE(queue().retireHead([](const serialCommand&) { return true; }).retired);
  }
  // Afterwards the queue is empty, the simulator received exactly the expected texts each ending
  // in '\n', and no message box was raised.
  EXPECT_EQ(queue().size(), 0);
  EXPECT_EQ(sim.received(), expected);
  EXPECT_TRUE(window.services.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Builders, adapterOverPtyBuilderTest, ::testing::ValuesIn(kBuilderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct VersionRun {
  const char* name;
  // An empty value makes the simulator refuse "+CMDVER".
  QByteArray cmdVersion;  // empty: the adapter refuses "+CMDVER"
  // What the window must show for the command-set version: " 1.1" when answered, "0" when refused.
  const char* shownCmdVersion;
};

void PrintTo(const VersionRun& c, std::ostream* os) { *os << c.name; }

class adapterOverPtyVersionTest : public adapterOverPtyTest, public ::testing::WithParamInterface<VersionRun> {};

TEST_P(adapterOverPtyVersionTest, VersionSequenceAsksOneAtATimeAndShowsTheResult) {
  const VersionRun& run = GetParam();
  sim.withState([&](sim::DeviceState& s) {
    s.fwVersion = "1.0.3";
    s.hwVersion = "2.0";
    s.cmdVersion = run.cmdVersion;
    s.mode = "SPI";
  });
  // With the gate on, the simulator holds each reply until releaseReplies, so the test controls
  // when the sequence can move on.
  sim.setGate(true);
  auto sequence = std::make_shared<versionSequence>();
  adapter->activeSequence = sequence;
  sequence->beginSequence();

  for (const char* command : {"+FWVER", "+HWVER", "+CMDVER", "+MODE 0 ?"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(sim.nextCommand(), command);
    // While the reply is held, 300 ms of silence shows that the sequence waits for each answer
    // before writing the next command.
    ASSERT_TRUE(sim.waitForHeld(1));
    EXPECT_TRUE(sim.expectSilence(300));  // nothing more is written while the reply is held
    const qsizetype heard = sim.commands().size();
    sim.releaseReplies(1);
    // Pumps until the next command is heard or, after the last one, the sequence clears itself
    // from activeSequence.
    ASSERT_TRUE(pumpUntil([&] { return sim.commands().size() > heard || adapter->activeSequence == nullptr; }));
  }
  ASSERT_TRUE(pumpUntil([&] { return adapter->activeSequence == nullptr; }));

  // The window's version texts keep a leading space before the version the simulator sent.
  EXPECT_EQ(window.fwVersion, " 1.0.3");
  EXPECT_EQ(window.hwVersion, " 2.0");
  EXPECT_EQ(window.cmdVersion, run.shownCmdVersion);
  EXPECT_EQ(adapter->operationMode, "SPI");
  EXPECT_EQ(window.modeFooter, "Mode: SPI");
  const QStringList calls = window.callTexts();
  EXPECT_EQ(window.callsNamed("updateTabsBasedOnMode"), QStringList{"updateTabsBasedOnMode(SPI)"});
  ASSERT_EQ(window.callsNamed("updateDeviceFirmware"), QStringList{"updateDeviceFirmware(true)"});
  // Each of the four text setters must be called before the firmware check,
  // updateDeviceFirmware(true), which must happen exactly once.
  const qsizetype firmwareCheck = calls.indexOf("updateDeviceFirmware(true)");
  for (const QString label : {"setFWVersionText", "setHWVersionText", "setCMDVersionText", "setModeFooterText"}) {
    const auto before = std::find_if(calls.begin(), calls.end(), [&](const QString& t) { return t.startsWith(label); });
    ASSERT_NE(before, calls.end()) << label.toStdString();
    EXPECT_LT(before - calls.begin(), firmwareCheck) << label.toStdString();
  }
  EXPECT_EQ(sim.received(), QByteArray("+FWVER\n+HWVER\n+CMDVER\n+MODE 0 ?\n"));
}

INSTANTIATE_TEST_SUITE_P(Runs, adapterOverPtyVersionTest,
                         ::testing::Values(VersionRun{"Answered", "1.1", " 1.1"}, VersionRun{"CommandSetRefused", "", "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(adapterOverPtyTest, WholeBusScanOverSeveralBatchesHoldsBackWhatIsQueuedBehindIt) {
  // The scan reply comes in three chunks 400 ms apart, so it reaches the adapter as separate
  // batches and only the last one carries the end marker.
  sim.overrideCommand("I2C0 SCAN", sim::Reply::raw("-I2C0 SCAN 0x40 NG\r\n-I2C0 SCAN 0x42 OK\r\n")
                                       .then("-I2C0 SCAN 0x44 NG\r\n", 400)
                                       .then("-I2C0 SCAN 0xA0 OK\r\n-I2C0 SCAN OK\r\n", 400));
  adapter->scanI2C("");
  adapter->getI2CFrequencyKHz();
  ASSERT_EQ(sim.nextCommand(), "I2C0 SCAN");

  // The first two batches leave the scan in flight; the clock query is not written.
  ASSERT_TRUE(pumpUntil([&] { return window.callsNamed("updateI2CPanel").size() >= 2; }));
  // After two progress updates the scan is still the queue head and still waiting for its
  // response, and the clock query queued behind it has not been written.
  ASSERT_NE(queue().peek(), nullptr);
  EXPECT_EQ(queue().peek()->cmdEnum, tarvoHostAdapter::i2cScanBus);
  EXPECT_TRUE(queue().waitForResponse());
  EXPECT_EQ(sim.commands().size(), 1);

  // The batch with the end marker retires it, and the query follows.
  ASSERT_TRUE(pumpUntil([&] { return sim.commands().size() == 2; }));
  EXPECT_EQ(sim.commands().last().text, "I2C0 CLK ?");
  // Two addresses answered OK (0x42 and 0xA0), so the list holds two entries once the scan
  // retires.
  EXPECT_EQ(adapter->scanDeviceList.value_or(QStringList{}).size(), 2);
  EXPECT_EQ(sim.received(), QByteArray("I2C0 SCAN\nI2C0 CLK ?\n"));
}

// Setting the mode is followed by a "+MODE 0 ?" query; its answer updates the tabs and then the
// footer, with no other window calls.
TEST_F(adapterOverPtyTest, ModeChangeIsFollowedByTheModeQueryAndItsAnswer) {
  adapter->setOperationMode("I2C");
  ASSERT_EQ(sim.nextCommand(), "+MODE 0 I2C");
  ASSERT_TRUE(pumpUntil([&] { return sim.commands().size() == 2; }));
  EXPECT_EQ(sim.nextCommand(), "+MODE 0 ?");
  ASSERT_TRUE(pumpUntil([&] { return window.modeFooter == "Mode: I2C"; }));
  EXPECT_EQ(window.callTexts(), (QStringList{"updateTabsBasedOnMode(I2C)", "setModeFooterText(Mode: I2C)"}));
  EXPECT_EQ(adapter->operationMode, "I2C");
}

}  // namespace
