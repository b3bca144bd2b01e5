#include <gtest/gtest.h>

#include <optional>

#include "support/wireFixture.h"

namespace {

using A = tarvoHostAdapter;
using Clock = std::chrono::steady_clock;

const QString kPullUp = QStringLiteral(
    "messageBox(Cannot scan I2C Bus at this time, SCL & SDA aren't pulled up! Please check for the "
    "presence of external pullup resistors, or enable the internal pull up resistors and try "
    "again.)");
const QStringList kGroupsOff{"setI2CReadEnabled(false)", "setI2CReadRegisterEnabled(false)",
                             "setI2CWriteEnabled(false)"};

class tarvoHostAdapterScanWire : public ::testing::Test, protected wireFixture {};

// Six addresses, two of them answering, reported two lines per burst: the scan stays in flight
// over all three bursts, and a command queued meanwhile goes out only after the last one.
TEST_F(tarvoHostAdapterScanWire, WholeBusScanInThreeBursts) {
  sim.withState([](sim::DeviceState& s) {
    s.i2cScanAddresses = {0x10, 0x42, 0x50, 0xA0, 0xB0, 0xD0};
    s.i2cScanBursts = 3;
    s.i2cScanGapMs = 500;  // far apart, so each burst is a batch of its own
  });
  std::optional<Clock::time_point> endArrived;
  onBatch = [&](const QString& batch) {
    if (batch.contains(QLatin1String("SCAN OK"))) endArrived = Clock::now();
  };
  QStringList writtenAtProgress;
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.text() == QLatin1String("updateI2CPanel(SCANNING, 1)")) writtenAtProgress << commands().join('|');
  };

  adapter->scanI2C(QString());
  ASSERT_TRUE(pumpUntil([&] { return writtenAtProgress.size() == 1; }));
  adapter->getI2CFrequencyKHz();
  ASSERT_TRUE(pumpUntil([&] { return called(QStringLiteral("updateI2CPanel(CLK, 400000)")); }));

  EXPECT_EQ(window.callsNamed(QStringLiteral("updateI2CPanel")),
            QStringList({"updateI2CPanel(SCANNING, 1)", "updateI2CPanel(SCANNING, 1)",
                         "updateI2CPanel(SCANCOMPLETE, 1)", "updateI2CPanel(CLK, 400000)"}));
  EXPECT_EQ(adapter->scanDeviceList, QStringList({"0x42", "0xA0"}));
  EXPECT_EQ(writtenAtProgress, QStringList({"I2C0 SCAN", "I2C0 SCAN"}));
  ASSERT_EQ(commands(), QStringList({"I2C0 SCAN", "I2C0 CLK ?"}));
  ASSERT_TRUE(endArrived.has_value());
  EXPECT_GT(sim.commands().at(1).at, *endArrived) << "the query went out before the scan ended";
}

// The end line cut after "-I2C0 ": the burst that begins with the end marker still ends the scan
// and frees the queue.
TEST_F(tarvoHostAdapterScanWire, EndMarkerAtStartOfBurstEndsScan) {
  sim.withState([](sim::DeviceState& s) {
    s.i2cScanAddresses = {0x40, 0x42};
    s.i2cScanSplitEnd = true;
    s.i2cScanGapMs = 500;  // far apart, so each burst is a batch of its own
  });
  adapter->scanI2C(QString());
  adapter->getI2CPullUps();
  ASSERT_TRUE(pumpUntil([&] { return called(QStringLiteral("updateI2CPanel(PULL, 0)")); }));
  // The cut "-I2C0 " is held back and read with the next burst, so the first one counts two lines.
  EXPECT_EQ(window.callsNamed(QStringLiteral("updateI2CPanel")),
            QStringList({"updateI2CPanel(SCANNING, 1)", "updateI2CPanel(SCANCOMPLETE, 1)",
                         "updateI2CPanel(PULL, 0)"}));
  EXPECT_EQ(adapter->scanDeviceList, QStringList({"0x42"}));
}

struct SingleScanCase {
  const char* name;
  const char* address;  // 8-bit, decimal
  bool pulledUp;
  QStringList calls;
};

void PrintTo(const SingleScanCase& c, std::ostream* os) { *os << c.name; }

const SingleScanCase kSingleScans[] = {
    {"Found", "160", true, {"updateI2CPanel(SCAN, 1)"}},
    {"NotFound", "162", true,
     kGroupsOff + QStringList{"messageBox(Target Device not found)", "updateI2CPanel(SCAN, 0)"}},
    {"RefusedWithoutPullUps", "160", false, kGroupsOff + QStringList{kPullUp}},
};

class tarvoHostAdapterSingleScanWire : public tarvoHostAdapterScanWire,
                                       public ::testing::WithParamInterface<SingleScanCase> {};

TEST_P(tarvoHostAdapterSingleScanWire, Outcome) {
  const SingleScanCase& c = GetParam();
  sim.withState([&](sim::DeviceState& s) {
    s.i2cExternalPullUps = c.pulledUp;
    s.i2cPullEnabled = false;
  });
  window.i2cReadEnabled = window.i2cReadRegisterEnabled = window.i2cWriteEnabled = true;
  adapter->scanI2C(QString::fromLatin1(c.address));
  ASSERT_TRUE(pumpUntil([&] { return calls().size() >= c.calls.size(); }));
  pumpFor(100);
  EXPECT_EQ(calls(), c.calls);
  EXPECT_EQ(sim.received(), "I2C0 SCAN " + QByteArray(c.address) + "\n");
  EXPECT_FALSE(adapter->scanDeviceList.has_value()) << "a single-address scan keeps the list";
}

INSTANTIATE_TEST_SUITE_P(Cases, tarvoHostAdapterSingleScanWire, ::testing::ValuesIn(kSingleScans),
                         [](const auto& info) { return std::string(info.param.name); });

class tarvoHostAdapterSPIWire : public ::testing::Test, protected wireFixture {};

// The adapter refuses a clock it cannot make: the user is told, and then the clock is asked for,
// which moves the list back to what the adapter uses.
TEST_F(tarvoHostAdapterSPIWire, RefusedClockIsShownThenQueried) {
  QStringList writtenAtMessage;
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.name == QLatin1String("messageBox")) writtenAtMessage = commands();
  };
  adapter->setSPIFrequencyKHz(12500);
  ASSERT_TRUE(pumpUntil([&] { return called(QStringLiteral("setSPIClockRow(7)")); }));
  EXPECT_EQ(calls(), QStringList({"messageBox(Failed to set SPI clock frequency.)", "setSPIClockRow(7)"}));
  EXPECT_EQ(writtenAtMessage, QStringList({"SPI0 CLK 12500000"}));
  EXPECT_EQ(sim.received(), "SPI0 CLK 12500000\nSPI0 CLK ?\n");
  EXPECT_EQ(adapter->spi0FreqKHz, 1000);
}

// The UART bridge open on the simulated adapter: begun with "UART0 BEGIN".
class tarvoHostAdapterBridgeWire : public ::testing::Test, protected wireFixture {
 protected:
  void openBridge() {
    adapter->sendSerial(QStringLiteral("UART0 BEGIN"), A::uartBridgeBegin);
    ASSERT_TRUE(pumpUntil([&] { return adapter->uart0BridgeOpen; }));
    ASSERT_TRUE(sim.state().bridgeMode);
    window.clearCalls();
    sim.clearReceived();
  }

  // Queues "+++UART0" with `action` pending and holds the adapter's answer until nothing has
  // happened for a while; then lets it go.
  void leaveBridge(const char* action) {
    window.clearCalls();
    sim.clearReceived();
    adapter->ActivateModeAfterUARTBridgeStop = QString::fromLatin1(action);
    sim.setGate(true);
    adapter->sendSerial(QStringLiteral("+++UART0"), A::uartBridgeExit);
    ASSERT_TRUE(sim.waitForHeld(1));
    pumpFor(300);
    EXPECT_EQ(calls(), QStringList()) << "acted before the adapter confirmed";
    EXPECT_EQ(commands(), QStringList({"+++UART0"}));
    sim.setGate(false);
    sim.releaseReplies();
  }

  // The commands written after the escape.
  QStringList afterEscape() const { return commands().mid(1); }
};

TEST_F(tarvoHostAdapterBridgeWire, PassesTrafficBothWaysUntilTheEscape) {
  openBridge();
  sim.setBridgeHook(sim::loopbackBridge);
  adapter->sendSerial(QStringLiteral("+MODE 0 ?\\n"), A::uartBridgeData);
  ASSERT_TRUE(pumpUntil([&] { return !calls().isEmpty(); }));
  sim.sendUnsolicited("-NG\r\nline two\r\n", 200);
  ASSERT_TRUE(pumpUntil([&] { return calls().size() == 2; }));
  EXPECT_EQ(calls(), QStringList({"updateUARTPanel(RXDATA, 1, +MODE 0 ?\\n)",
                                  "updateUARTPanel(RXDATA, 1, -NG\r\nline two\r\n)"}));
  EXPECT_EQ(sim.received(), "+MODE 0 ?\\n") << "bridge text goes out without a line ending";
  EXPECT_TRUE(commands().isEmpty()) << "the adapter took bridge text for a command";

  leaveBridge("NONE");
  ASSERT_TRUE(pumpUntil([&] { return !adapter->uart0BridgeOpen; }));
  adapter->getOperationMode();
  ASSERT_TRUE(pumpUntil([&] { return called(QStringLiteral("setModeFooterText(Mode: IO)")); }));
  EXPECT_EQ(commands(), QStringList({"+++UART0", "+MODE 0 ?"}));
  EXPECT_EQ(calls().mid(0, 1), QStringList({"updateTabsBasedOnMode(IO)"}));
}

struct DeferredCase {
  const char* action;
  QStringList calls;     // the first window calls once the exit is confirmed
  QStringList commands;  // the first commands written after "+++UART0"
};

void PrintTo(const DeferredCase& c, std::ostream* os) { *os << c.action; }

const DeferredCase kDeferred[] = {
    {"DISCONNECT", {"updateTabsBasedOnMode(DISCONNECT)", "disconnect(0)"}, {}},
    {"+RESET", {"sleepGui(1000)", "updateTabsBasedOnMode(DISCONNECT)", "disconnect(2000)"}, {"+RESET"}},
    {"+BTLDR", {"sleepGui(1000)", "updateTabsBasedOnMode(DISCONNECT)", "disconnect(1000)"}, {"+BTLDR"}},
    {"EXIT", {"quitApplication()"}, {}},
    {"BTLDR", {"updateDeviceFirmware(false)"}, {}},
    {"I2C", {}, {"+MODE 0 I2C"}},
    {"SPI", {"setSPIChipSelectRow(0)", "updateIOPinChipSelect(0)"},
     {"+MODE 0 SPI", "SPI0 CLK ?", "SPI0 ORDER ?", "SPI0 MODE ?", "SPI0 TXBITS ?", "IO0 MODE DOUT",
      "IO0 VALUE HIGH"}},
    {"IO", {}, {"+MODE 0 IO"}},
};

class tarvoHostAdapterDeferredWire : public tarvoHostAdapterBridgeWire,
                                     public ::testing::WithParamInterface<DeferredCase> {};

TEST_P(tarvoHostAdapterDeferredWire, RunsOnlyAfterTheAdapterConfirms) {
  const DeferredCase& c = GetParam();
  openBridge();
  // Whatever the adapter was told while disconnecting must be on the wire before the window
  // lets go of the connection.
  QStringList writtenAtDisconnect;
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.name == QLatin1String("disconnect")) writtenAtDisconnect = afterEscape();
  };
  leaveBridge(c.action);
  ASSERT_TRUE(pumpUntil([&] {
    return calls().mid(0, c.calls.size()) == c.calls && afterEscape().size() >= c.commands.size();
  }));
  pumpFor(200);
  EXPECT_EQ(calls().mid(0, c.calls.size()), c.calls);
  EXPECT_EQ(afterEscape().mid(0, c.commands.size()), c.commands);
  EXPECT_EQ(adapter->ActivateModeAfterUARTBridgeStop, "NONE");
  EXPECT_FALSE(adapter->uart0BridgeOpen);
  if (!c.calls.filter(QStringLiteral("disconnect(")).isEmpty()) {
    EXPECT_EQ(writtenAtDisconnect, c.commands);
  }
  if (c.commands.isEmpty()) {
    EXPECT_EQ(afterEscape(), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, tarvoHostAdapterDeferredWire, ::testing::ValuesIn(kDeferred),
                         [](const auto& info) {
                           std::string name;
                           for (char ch : std::string(info.param.action))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name + (info.param.action[0] == '+' ? "Command" : "");
                         });

// A refused exit keeps the bridge and the action; the next confirmed exit carries it out.
TEST_F(tarvoHostAdapterBridgeWire, RefusedExitKeepsTheAction) {
  openBridge();
  sim.withState([](sim::DeviceState& s) { s.bridgeExitReply = "-NG"; });
  adapter->ActivateModeAfterUARTBridgeStop = QStringLiteral("I2C");
  adapter->sendSerial(QStringLiteral("+++UART0"), A::uartBridgeExit);
  ASSERT_TRUE(pumpUntil([&] { return window.queue->size() == 0; }));
  pumpFor(300);
  EXPECT_EQ(commands(), QStringList({"+++UART0"}));
  EXPECT_TRUE(adapter->uart0BridgeOpen);
  EXPECT_EQ(adapter->ActivateModeAfterUARTBridgeStop, "I2C");
  EXPECT_TRUE(sim.state().bridgeMode);

  sim.withState([](sim::DeviceState& s) { s.bridgeExitReply = "-OK"; });
  adapter->sendSerial(QStringLiteral("+++UART0"), A::uartBridgeExit);
  ASSERT_TRUE(pumpUntil([&] { return commands().contains(QStringLiteral("+MODE 0 I2C")); }));
  EXPECT_EQ(commands().mid(0, 3), QStringList({"+++UART0", "+++UART0", "+MODE 0 I2C"}));
  EXPECT_EQ(adapter->ActivateModeAfterUARTBridgeStop, "NONE");
}

// Bridged data that arrives while "+++UART0" awaits its answer is traffic, and the escape waits on
// for the adapter's own answer.
TEST_F(tarvoHostAdapterBridgeWire, BridgedDataWhileTheExitWaitsIsTrafficAndTheAnswerFollows) {
  openBridge();
  sim.withState([](sim::DeviceState& s) { s.bridgeExitReply = "hello"; });
  adapter->ActivateModeAfterUARTBridgeStop = QStringLiteral("EXIT");
  adapter->sendSerial(QStringLiteral("+++UART0"), A::uartBridgeExit);
  ASSERT_TRUE(pumpUntil([&] { return !calls().isEmpty(); }));
  pumpFor(200);
  EXPECT_EQ(calls(), QStringList{"updateUARTPanel(RXDATA, 1, hello\r\n)"});
  EXPECT_TRUE(adapter->uart0BridgeOpen);
  EXPECT_EQ(queue().size(), 1);
  EXPECT_TRUE(queue().waitForResponse());

  sim.sendUnsolicited("-OK\r\n");
  ASSERT_TRUE(pumpUntil([&] { return called(QStringLiteral("quitApplication()")); }));
  EXPECT_FALSE(adapter->uart0BridgeOpen);
  EXPECT_FALSE(sim.state().bridgeMode);
}

}  // namespace
