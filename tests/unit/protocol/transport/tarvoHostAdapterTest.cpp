/*
 * Unit tests of tarvoHostAdapter on its own: the defaults of a new adapter, how version replies
 * are stored, how connect picks a port from a lister, and whether sendSerial and sendSerialGroup
 * let a command into the window's queue. The connect tests bind a SerialPort either to the
 * simulator's pty or to a path that does not exist. The send tests open the simulator's port first
 * and read the RecordingWindow's queue, messages and recorded calls. No worker thread runs here,
 * so whatever is queued stays queued for the checks, and disconnect is judged by the order of
 * window calls and what it leaves queued.
 */
#include <gtest/gtest.h>

#include "support/RecordingWindow.h"
#include "platform/DelayedCall.h"
#include "platform/SerialPort.h"
#include "protocol/serialCommand.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "tools/vexo-sim/Simulator.h"

namespace {

// Compared as-is with each entry of the window's messages when the bound port cannot be opened.
const QString kOpenFailed = "Unable to open serial port, please check connection";

// Removes from the head until remove gives nothing, so the list is in queue order and the queue is
// left empty.
QStringList queuedTexts(serialQueue& queue) {
  QStringList out;
  while (auto c = queue.remove()) out << c->cmd;
  return out;
}

TEST(tarvoHostAdapterTest, NewAdapterHoldsItsDefaults) {
  tarvoHostAdapter adapter("ttyACM3", "1.0");
  EXPECT_EQ(adapter.port, "ttyACM3");
  EXPECT_EQ(adapter.getFWVersion(), "unknown");
  EXPECT_EQ(adapter.getHWVersion(), "unknown");
  EXPECT_EQ(adapter.getCMDVersion(), "0");
  // Null until setUSBSerial or connect binds a port.
  EXPECT_EQ(adapter.usb.load(), nullptr);
  EXPECT_EQ(adapter.ActivateModeAfterUARTBridgeStop, "NONE");
  EXPECT_EQ(adapter.operationMode, "None");
  EXPECT_EQ(adapter.i2c0FreqKHz, 400);
  EXPECT_FALSE(adapter.scanDeviceList.has_value());
  EXPECT_FALSE(adapter.receivedBytesI2C.has_value());
  EXPECT_FALSE(adapter.sentBytesI2C.has_value());
  EXPECT_EQ(adapter.activeSequence, nullptr);
  EXPECT_EQ(adapter.i2c0PullEnabled, 0);
  EXPECT_EQ(adapter.spi0FreqKHz, 0);
  EXPECT_EQ(adapter.spi0LSBFirst, 0);
  EXPECT_EQ(adapter.uart0BaudRate, 0);
  EXPECT_FALSE(adapter.uart0BridgeOpen);
  EXPECT_EQ(adapter.uart0Databits, 0);
  EXPECT_EQ(adapter.rxdResponses, "");
  EXPECT_EQ(adapter.sentMessage, "none");
  for (const auto mode : {adapter.pinOpModeIO0, adapter.pinOpModeIO1, adapter.pinOpModeIO2,
                          adapter.pinOpModeIO3, adapter.pinOpModeIO4})
    EXPECT_EQ(mode, tarvoHostAdapter::unassigned);
}

// Only "-NG" alone, in any letter case, becomes "0". A leading space, a missing dash, a trailing
// line ending or empty text is stored exactly as given, so "-NG\r\n" stays "-NG\r\n".
TEST(tarvoHostAdapterTest, CommandSetVersionRefusalIsStoredAsZero) {
  const struct {
    QString given;
    QString stored;
  } cases[] = {{"-NG", "0"},        {"-ng", "0"},         {"-Ng", "0"},  {" 1.0", " 1.0"},
               {"NG", "NG"},        {"-NG\r\n", "-NG\r\n"}, {"", ""}};
  for (const auto& c : cases) {
    tarvoHostAdapter adapter("ttyACM0", "1.0");
    adapter.setCMDVersion(c.given);
    EXPECT_EQ(adapter.getCMDVersion(), c.stored) << c.given.toStdString();
  }
}

// Unlike the command-set version, nothing is mapped or trimmed here: " -NG" and a trailing "\r\n"
// are kept.
TEST(tarvoHostAdapterTest, FirmwareAndHardwareVersionsAreStoredUnchanged) {
  tarvoHostAdapter adapter("ttyACM0", "1.0");
  adapter.setFWVersion(" -NG");
  adapter.setHWVersion(" 2.0\r\n");
  EXPECT_EQ(adapter.getFWVersion(), " -NG");
  EXPECT_EQ(adapter.getHWVersion(), " 2.0\r\n");
}

class tarvoHostAdapterConnectTest : public ::testing::Test {
 protected:
  sim::Simulator sim;
  SerialPort port;
  // A listed entry whose path cannot open, used both as a non-matching name and as a port that
  // fails to open.
  const PortEntry elsewhere{"ttyACM7", "/nonexistent/ttyACM7"};
};

// Two entries match "ttyACM90" ignoring case. connect binds the later one, the simulator's pty,
// and opens it, so the earlier nonexistent path is never the one bound.
TEST_F(tarvoHostAdapterConnectTest, BindsTheLastListedPortOfItsNameIgnoringCase) {
  auto lister = std::make_shared<sim::FixedPortLister>(QList<PortEntry>{
      {"TTYACM90", "/nonexistent/first"}, elsewhere, {"ttyacm90", sim.slavePath()}});
  tarvoHostAdapter adapter("ttyACM90", "1.0", lister);
  EXPECT_TRUE(adapter.connect(&port));
  EXPECT_EQ(adapter.usb.load(), &port);
  EXPECT_EQ(port.location(), sim.slavePath());
  EXPECT_TRUE(port.isOpen());
}

// With no entry of the adapter's name, connect returns false without rebinding: the port keeps its
// old location and stays closed.
TEST_F(tarvoHostAdapterConnectTest, UnlistedPortIsNotOpenedAndKeepsTheOldBinding) {
  port.bind(elsewhere);
  auto lister = std::make_shared<sim::FixedPortLister>(QList<PortEntry>{sim.portEntry("ttyACM91")});
  tarvoHostAdapter adapter("ttyACM90", "1.0", lister);
  EXPECT_FALSE(adapter.connect(&port));
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.location(), elsewhere.location);
}

// The name is listed but its path cannot be opened, so connect returns false and leaves the port
// closed.
TEST_F(tarvoHostAdapterConnectTest, ListedPortThatDoesNotOpenGivesFalse) {
  auto lister = std::make_shared<sim::FixedPortLister>(QList<PortEntry>{elsewhere});
  tarvoHostAdapter adapter("ttyACM7", "1.0", lister);
  EXPECT_FALSE(adapter.connect(&port));
  EXPECT_FALSE(port.isOpen());
}

// A connected adapter on the simulator's port, with the recording window in place.
class tarvoHostAdapterSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port.bind(sim.portEntry());
    ASSERT_TRUE(port.open());
    adapter.setUSBSerial(&port);
    window.port = &port;
    window.services.sleepScale = 0;
  }

  sim::Simulator sim;
  SerialPort port;
  RecordingWindow window;
  tarvoHostAdapter adapter{"ttyACM90", "1.0"};
};

// Both identical sends are queued; nothing is merged. Each entry starts unsent and not part of a
// sequence, and no message is shown.
TEST_F(tarvoHostAdapterSendTest, QueuesTheTextAsGivenWithItsState) {
  adapter.sendSerial("I2C0 CLK ?", tarvoHostAdapter::i2cClockQuery);
  adapter.sendSerial("I2C0 CLK ?", tarvoHostAdapter::i2cClockQuery);  // open port: opens again fine
  ASSERT_EQ(window.queue->size(), 2);
  const auto head = window.queue->peek();
  EXPECT_EQ(head->cmd, "I2C0 CLK ?");
  EXPECT_EQ(head->cmdEnum, tarvoHostAdapter::i2cClockQuery);
  EXPECT_FALSE(head->sequence);
  EXPECT_FALSE(head->sent);
  EXPECT_TRUE(window.services.messages.isEmpty());
}

// Without a port object the send is dropped silently, with no message.
TEST_F(tarvoHostAdapterSendTest, WithoutAPortObjectNothingIsQueuedOrShown) {
  adapter.setUSBSerial(nullptr);
  adapter.sendSerial("+MODE 0 ?", tarvoHostAdapter::modeQuery);
  EXPECT_EQ(window.queue->size(), 0);
  EXPECT_TRUE(window.services.messages.isEmpty());
}

// Each failed open shows the message and queues nothing, so two sends give two messages.
TEST_F(tarvoHostAdapterSendTest, PortThatDoesNotOpenShowsTheMessageOncePerCommand) {
  port.bind({"ttyACM90", "/nonexistent/ttyACM90"});
  adapter.sendSerial("I2C0 START 0xA0", tarvoHostAdapter::i2cStart);
  adapter.sendSerial("I2C0 REQ 0xA0 1", tarvoHostAdapter::i2cRequest);
  EXPECT_EQ(window.queue->size(), 0);
  EXPECT_EQ(window.services.messages, QStringList({kOpenFailed, kOpenFailed}));
}

// A full queue refuses the command; the caller learns it and the user is told once.
TEST_F(tarvoHostAdapterSendTest, TheSixtyFifthCommandIsRefusedAndTheUserIsTold) {
  // The queue holds 64. The 65th send returns false, the first 64 stay in order, and the
  // full-queue refusal text is shown once.
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(adapter.sendSerial(QString("IO0 VALUE %1").arg(i), tarvoHostAdapter::io0ValueSet));
  }
  EXPECT_FALSE(adapter.sendSerial("IO0 VALUE 64", tarvoHostAdapter::io0ValueSet));
  const QStringList queued = queuedTexts(*window.queue);
  EXPECT_EQ(queued.size(), 64);
  EXPECT_EQ(queued.last(), "IO0 VALUE 63");
  EXPECT_EQ(window.services.messages, QStringList{serialQueue::refusalText(serialQueue::refusal::full)});
}

// While the adapter is in its UART bridge a command line would go out on the bridged line and never
// be answered. What the queue holds ahead of a new command decides: behind a start the bridge will
// be open, behind an escape the command waits for the escape's answer; with neither, the bridge
// flag decides. The bridge's own commands are always queued.
struct BridgeGateCase {
  const char* name;
  // The adapter's bridge flag before the send.
  bool bridgeOpen;
  // States already in the queue, head first.
  QList<tarvoHostAdapter::tarvoSerialCommManagerState> ahead;
  // State given to both commands of the group.
  tarvoHostAdapter::tarvoSerialCommManagerState state;
  // Whether the group is expected to be accepted.
  bool queued;
};

void PrintTo(const BridgeGateCase& c, std::ostream* os) { *os << c.name; }

class tarvoHostAdapterBridgeGateTest : public tarvoHostAdapterSendTest,
                                       public ::testing::WithParamInterface<BridgeGateCase> {};

TEST_P(tarvoHostAdapterBridgeGateTest, RefusesWithOneMessageWhatTheBridgeWouldSwallow) {
  const BridgeGateCase& c = GetParam();
  adapter.uart0BridgeOpen = c.bridgeOpen;
  // The entries ahead carry the text "X"; only their state matters to the gate.
  for (const auto state : c.ahead) ASSERT_TRUE(window.queue->add(std::make_shared<serialCommand>("X", state, false)));
  // The group is taken or refused whole, so the queue grows by two or by none, and a refusal shows
  // one message.
  EXPECT_EQ(adapter.sendSerialGroup({{"IO0 MODE DOUT", c.state}, {"IO0 VALUE HIGH", c.state}}), c.queued);
  EXPECT_EQ(window.queue->size(), c.ahead.size() + (c.queued ? 2 : 0));
  EXPECT_EQ(window.services.messages, c.queued ? QStringList{} : QStringList{tarvoHostAdapter::bridgeRunningMessage()});
}

using S = tarvoHostAdapter;
// The last start or escape queued decides over the flag. "BehindAStartAfterAnEscape" has the flag
// set and an escape then a start queued; the start is last, so the bridge will be open and the
// group is refused. "BehindAnEscapeAfterAStart" is accepted with the flag clear, because the
// escape is last.
INSTANTIATE_TEST_SUITE_P(
    Cases, tarvoHostAdapterBridgeGateTest,
    ::testing::Values(BridgeGateCase{"Closed", false, {}, S::io0ModeSet, true},
                      BridgeGateCase{"Open", true, {}, S::io0ModeSet, false},
                      BridgeGateCase{"StartQueued", false, {S::uartBridgeBegin}, S::io0ModeSet, false},
                      BridgeGateCase{"BehindAnEscape", true, {S::uartBridgeExit}, S::io0ModeSet, true},
                      BridgeGateCase{"BehindAStartAfterAnEscape", true, {S::uartBridgeExit, S::uartBridgeBegin},
                                     S::io0ModeSet, false},
                      BridgeGateCase{"BehindAnEscapeAfterAStart", false, {S::uartBridgeBegin, S::uartBridgeExit},
                                     S::io0ModeSet, true},
                      BridgeGateCase{"StartWhileOpen", true, {}, S::uartBridgeBegin, true},
                      BridgeGateCase{"EscapeWhileOpen", true, {}, S::uartBridgeExit, true},
                      BridgeGateCase{"BridgeTextWhileOpen", true, {}, S::uartBridgeData, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisconnectCase {
  const char* name;
  QString reason;
  // Number expected inside the window's "disconnect(...)" call.
  qint64 delay;
};

void PrintTo(const DisconnectCase& c, std::ostream* os) { *os << c.name; }

class tarvoHostAdapterDisconnectTest : public tarvoHostAdapterSendTest,
                                       public ::testing::WithParamInterface<DisconnectCase> {};

// A command awaits its reply and another waits behind it when the connection ends.
TEST_P(tarvoHostAdapterDisconnectTest, SendsTheReasonAloneThenDisconnectsTheWindow) {
  const DisconnectCase& c = GetParam();
  port.setLineStateNotification(true);
  adapter.sendSerial("I2C0 CLK ?", tarvoHostAdapter::i2cClockQuery);
  adapter.sendSerial("SPI0 CLK ?", tarvoHostAdapter::spiClockQuery);
  // The head is marked as written, the queue as waiting and the write time-out as armed, so each
  // check below shows what disconnect cleared.
  window.queue->peek()->sent = true;
  window.queue->setWaitForResponse(true);
  adapter.writeTimeoutCall().schedule(500);
  // Drops the calls made during setup, so only disconnect's calls are compared.
  window.clearCalls();

  adapter.disconnect(c.reason, window);

  const QString delay = QString::number(c.delay);
  // An empty reason touches nothing on the adapter's side: notification stays on, both commands
  // stay queued and awaited, and the time-out stays armed.
  if (c.reason.isEmpty()) {
    EXPECT_EQ(window.callTexts(),
              QStringList({"updateTabsBasedOnMode(DISCONNECT)", "disconnect(" + delay + ")"}));
    EXPECT_TRUE(port.lineStateNotification());
    EXPECT_EQ(window.queue->size(), 2);
    EXPECT_TRUE(window.queue->waitForResponse());
    EXPECT_TRUE(adapter.writeTimeoutCall().pending());
    return;
  }
  // With a reason, the GUI sleeps 1000 ms first. Line-state notification is turned off, the
  // time-out is cancelled, and the queue then holds the reason alone as a resetRequest.
  EXPECT_EQ(window.callTexts(), QStringList({"sleepGui(1000)", "updateTabsBasedOnMode(DISCONNECT)",
                                             "disconnect(" + delay + ")"}));
  EXPECT_FALSE(port.lineStateNotification());
  EXPECT_FALSE(adapter.writeTimeoutCall().pending());
  // The queue was emptied before the reason was queued, so nothing holds it back.
  EXPECT_FALSE(window.queue->waitForResponse());
  ASSERT_EQ(window.queue->size(), 1);
  EXPECT_EQ(window.queue->peek()->cmd, c.reason);
  EXPECT_EQ(window.queue->peek()->cmdEnum, tarvoHostAdapter::resetRequest);
}

// The delay follows the reason ignoring letter case: reset gives 2000, bootloader 1000, and any
// other text 0. "+OTHER" is still non-empty, so it takes the reason branch and is queued.
INSTANTIATE_TEST_SUITE_P(Reasons, tarvoHostAdapterDisconnectTest,
                         ::testing::Values(DisconnectCase{"Empty", "", 0},
                                           DisconnectCase{"Reset", "+RESET", 2000},
                                           DisconnectCase{"ResetLowerCase", "+reset", 2000},
                                           DisconnectCase{"Bootloader", "+BTLDR", 1000},
                                           DisconnectCase{"BootloaderMixedCase", "+Btldr", 1000},
                                           DisconnectCase{"OtherReason", "+OTHER", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
