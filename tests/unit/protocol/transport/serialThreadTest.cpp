#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <ctime>

#include "support/RecordingWindow.h"
#include "support/wireFixture.h"
#include "platform/DelayedCall.h"
#include "platform/SerialPort.h"
#include "protocol/serialQueue.h"
#include "protocol/serialThread.h"
#include "protocol/tarvoHostAdapter.h"
#include "tools/vexo-sim/Simulator.h"

namespace {

using State = tarvoHostAdapter::tarvoSerialCommManagerState;

// Runs the GUI thread's events until pred holds or timeoutMs passes; the result of pred.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

void runEventsFor(int ms) {
  waitUntil([] { return false; }, ms);
}

// The worker writing to the simulated adapter. Replies are held by the simulator, so every
// retirement is made by the test through the queue's retire step.
class serialThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.setGate(true);
    port.bind(sim.portEntry());
    ASSERT_TRUE(port.open());
    adapter->setUSBSerial(&port);
    window.port = &port;
    window.adapter = adapter;
    tarvo->set(adapter);
    worker.start();
  }

  void TearDown() override {
    worker.stop();  // joins even though the exit flag is not set
    EXPECT_FALSE(worker.isRunning());
  }

  void queue(const QString& text, State state = tarvoHostAdapter::modeQuery) {
    ASSERT_TRUE(window.queue->add(std::make_shared<serialCommand>(text, state, false)));
  }

  bool retire() {
    return window.queue->retireHead([](const serialCommand&) { return true; }).retired;
  }

  sim::Simulator sim;
  SerialPort port;
  RecordingWindow window;
  std::shared_ptr<tarvoHostAdapter> adapter = std::make_shared<tarvoHostAdapter>("ttyACM90", "1.0");
  std::shared_ptr<adapterInUse> tarvo = std::make_shared<adapterInUse>();
  std::atomic<bool> exitFlag{false};
  serialThread worker{window.queue, tarvo, exitFlag};  // last: stopped before the rest goes
};

TEST_F(serialThreadTest, QueuedCommandIsWrittenOnceWithLineEndingAndAwaited) {
  adapter->sendSerial("+HWVER ?", tarvoHostAdapter::hwVersionQuery);
  ASSERT_TRUE(sim.waitForReceived("+HWVER ?\n"));
  EXPECT_TRUE(sim.expectSilence(300));
  EXPECT_EQ(sim.received(), "+HWVER ?\n");
  const auto head = window.queue->peek();
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(head->sent);
  EXPECT_TRUE(window.queue->waitForResponse());
  EXPECT_TRUE(adapter->writeTimeoutCall().pending());
}

TEST_F(serialThreadTest, NextCommandIsWrittenOnlyAfterTheFirstIsRetired) {
  queue("+FWVER", tarvoHostAdapter::fwVersionQuery);
  queue("+HWVER", tarvoHostAdapter::hwVersionQuery);
  ASSERT_TRUE(sim.waitForReceived("+FWVER\n"));
  EXPECT_TRUE(sim.expectSilence(300));
  EXPECT_EQ(sim.received(), "+FWVER\n");

  ASSERT_TRUE(retire());
  EXPECT_TRUE(sim.waitForReceived("+FWVER\n+HWVER\n"));
  EXPECT_EQ(window.queue->peek()->cmd, "+HWVER");
}

TEST_F(serialThreadTest, BridgeTextGoesOutBareAndIsRemovedAtOnce) {
  queue("hello\\n", tarvoHostAdapter::uartBridgeData);
  queue("world", tarvoHostAdapter::uartBridgeData);
  ASSERT_TRUE(sim.waitForReceived("hello\\nworld"));
  EXPECT_TRUE(waitUntil([&] { return window.queue->size() == 0; }));
  EXPECT_FALSE(window.queue->waitForResponse());
  EXPECT_FALSE(adapter->writeTimeoutCall().pending());
  EXPECT_TRUE(sim.expectSilence(200));
  EXPECT_EQ(sim.received(), "hello\\nworld");  // no line ending of the port's own
}

TEST_F(serialThreadTest, CommandBehindBridgeTextFollowsWithoutAnyReply) {
  queue("AT\\r\\n", tarvoHostAdapter::uartBridgeData);
  queue("UART0 BAUD ?", tarvoHostAdapter::uartBaudQuery);
  ASSERT_TRUE(sim.waitForReceived("AT\\r\\nUART0 BAUD ?\n"));
  ASSERT_EQ(window.queue->size(), 1);
  EXPECT_EQ(window.queue->peek()->cmd, "UART0 BAUD ?");
  EXPECT_TRUE(window.queue->waitForResponse());
}

TEST_F(serialThreadTest, UnansweredCommandHoldsEverythingUntilTheQueueIsEmptied) {
  queue("I2C0 SCAN", tarvoHostAdapter::i2cScanBus);
  queue("I2C0 CLK ?", tarvoHostAdapter::i2cClockQuery);
  ASSERT_TRUE(sim.waitForReceived("I2C0 SCAN\n"));
  // Armed right after the write, which the adapter may see first on a busy machine.
  ASSERT_TRUE(waitUntil([&] { return adapter->writeTimeoutCall().pending(); }));
  // Past the write time-out: when it fires nothing changes.
  EXPECT_TRUE(waitUntil([&] { return !adapter->writeTimeoutCall().pending(); }));
  runEventsFor(300);
  EXPECT_EQ(sim.received(), "I2C0 SCAN\n");
  EXPECT_EQ(window.queue->size(), 2);
  EXPECT_TRUE(window.queue->peek()->sent);
  EXPECT_TRUE(window.queue->waitForResponse());

  window.queue->removeAll(true);
  queue("+MODE 0 ?");
  EXPECT_TRUE(sim.waitForReceived("I2C0 SCAN\n+MODE 0 ?\n"));
}

// Emptying only the unsent entries keeps a written head and clears the flag: the worker then
// writes nothing behind that head until it is retired, and does not spin meanwhile.
TEST_F(serialThreadTest, WrittenHeadKeptByRemoveAllUnsentHoldsTheQueueWithoutSpinning) {
  queue("+FWVER", tarvoHostAdapter::fwVersionQuery);
  queue("+HWVER", tarvoHostAdapter::hwVersionQuery);
  queue("+CMDVER", tarvoHostAdapter::cmdVersionQuery);
  ASSERT_TRUE(sim.waitForReceived("+FWVER\n"));

  window.queue->removeAll(false);
  ASSERT_EQ(window.queue->size(), 1);
  EXPECT_FALSE(window.queue->waitForResponse());
  queue("+MODE 0 ?");

  timespec before{};
  timespec after{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  EXPECT_TRUE(sim.expectSilence(500));
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  const auto cpu = std::chrono::seconds(after.tv_sec - before.tv_sec) +
                   std::chrono::nanoseconds(after.tv_nsec - before.tv_nsec);
  EXPECT_LT(cpu, std::chrono::milliseconds(200)) << "the worker spins on the written head";
  EXPECT_EQ(window.queue->peek()->cmd, "+FWVER");

  ASSERT_TRUE(retire());
  EXPECT_TRUE(sim.waitForReceived("+FWVER\n+MODE 0 ?\n"));
}

// The escape's answer is read before anything behind it may go out (what follows depends on it):
// retired but held, the worker writes nothing more until the answer is settled.
TEST_F(serialThreadTest, CommandBehindARetiredEscapeWaitsUntilItsAnswerIsSettled) {
  queue("+++UART0", tarvoHostAdapter::uartBridgeExit);
  queue("IO0 VALUE HIGH", tarvoHostAdapter::io0ValueSet);
  ASSERT_TRUE(sim.waitForReceived("+++UART0\n"));
  const auto take = window.queue->retireHead([](const serialCommand&) { return true; },
                                             [](const serialCommand&) { return true; });
  ASSERT_TRUE(take.retired);
  EXPECT_TRUE(window.queue->waitForResponse());
  EXPECT_TRUE(sim.expectSilence(300));
  EXPECT_EQ(sim.received(), "+++UART0\n");
  EXPECT_FALSE(window.queue->peek()->sent);

  window.queue->setWaitForResponse(false);
  EXPECT_TRUE(sim.waitForReceived("+++UART0\nIO0 VALUE HIGH\n"));
}

struct NoPortCase {
  const char* name;
  bool adapterInUse;  // false: no adapter; true: an adapter without a port
};

void PrintTo(const NoPortCase& c, std::ostream* os) { *os << c.name; }

class serialThreadNoPortTest : public serialThreadTest,
                               public ::testing::WithParamInterface<NoPortCase> {};

TEST_P(serialThreadNoPortTest, CommandStaysUnsentUntilAPortIsInUse) {
  if (GetParam().adapterInUse) {
    adapter->setUSBSerial(nullptr);
  } else {
    tarvo->set(nullptr);
  }
  queue("+MODE 0 ?");
  EXPECT_TRUE(sim.expectSilence(400));
  ASSERT_EQ(window.queue->size(), 1);
  EXPECT_FALSE(window.queue->peek()->sent);
  EXPECT_FALSE(window.queue->waitForResponse());

  // A new adapter in use, bound to the same port, gets the command written.
  auto other = std::make_shared<tarvoHostAdapter>("ttyACM90", "1.0");
  other->setUSBSerial(&port);
  tarvo->set(other);
  EXPECT_TRUE(sim.waitForReceived("+MODE 0 ?\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, serialThreadNoPortTest,
                         ::testing::Values(NoPortCase{"NoAdapter", false},
                                           NoPortCase{"AdapterWithoutPort", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExitCase {
  const char* name;
  bool awaiting;  // a written command awaits its reply when the flag is set
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class serialThreadExitTest : public serialThreadTest,
                             public ::testing::WithParamInterface<ExitCase> {};

TEST_P(serialThreadExitTest, ExitFlagEndsTheLoopAndNothingMoreIsWritten) {
  QByteArray written;
  if (GetParam().awaiting) {
    queue("+FWVER", tarvoHostAdapter::fwVersionQuery);
    written = "+FWVER\n";
    ASSERT_TRUE(sim.waitForReceived(written));
  }
  EXPECT_TRUE(worker.isRunning());
  exitFlag = true;
  EXPECT_TRUE(waitUntil([&] { return !worker.isRunning(); }));
  worker.join();

  if (GetParam().awaiting) {
    ASSERT_TRUE(retire());
  }
  queue("+HWVER", tarvoHostAdapter::hwVersionQuery);
  EXPECT_TRUE(sim.expectSilence(300));
  EXPECT_EQ(sim.received(), written);
}

INSTANTIATE_TEST_SUITE_P(Cases, serialThreadExitTest,
                         ::testing::Values(ExitCase{"Idle", false}, ExitCase{"Awaiting", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReasonCase {
  const char* name;
  QString reason;
  QString windowDisconnect;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class serialThreadDisconnectTest : public serialThreadTest,
                                   public ::testing::WithParamInterface<ReasonCase> {};

// The reason must be on the wire before the window's disconnect empties the queue, even while
// another command still awaits its reply.
TEST_P(serialThreadDisconnectTest, ReasonReachesTheAdapterBeforeTheWindowDisconnects) {
  const ReasonCase& c = GetParam();
  adapter->sendSerial("I2C0 CLK ?", tarvoHostAdapter::i2cClockQuery);
  ASSERT_TRUE(sim.waitForReceived("I2C0 CLK ?\n"));

  const QByteArray expected = c.reason.isEmpty() ? QByteArray("I2C0 CLK ?\n")
                                                 : "I2C0 CLK ?\n" + c.reason.toUtf8() + "\n";
  // The GUI sleep lasts until the worker has written the reason (or long enough to show it did not).
  window.services.onSleep = [&](int) { sim.waitForReceived(expected, 10000); };
  QByteArray atWindowDisconnect;
  window.onCall = [&](const RecordingWindow::Call& call) {
    if (call.name == "disconnect") atWindowDisconnect = sim.received();
  };

  adapter->disconnect(c.reason, window);

  EXPECT_EQ(atWindowDisconnect, expected);
  EXPECT_EQ(window.callsNamed("disconnect"), QStringList({c.windowDisconnect}));
  EXPECT_EQ(window.services.sleeps, c.reason.isEmpty() ? QList<int>{} : QList<int>{1000});
  EXPECT_TRUE(sim.expectSilence(200));
  EXPECT_EQ(sim.received(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, serialThreadDisconnectTest,
    ::testing::Values(ReasonCase{"Reset", "+RESET", "disconnect(2000)"},
                      ReasonCase{"Bootloader", "+BTLDR", "disconnect(1000)"},
                      ReasonCase{"Empty", "", "disconnect(0)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The worker hands the reply time-out to the GUI thread after every write while that thread runs
// its events and retires each answered head: a burst of commands answered by the simulated
// adapter, every one written once, in order, and answered. Also run under ThreadSanitizer.
class serialThreadEventLoopTest : public ::testing::Test, protected wireFixture {};

TEST_F(serialThreadEventLoopTest, BurstAnsweredWhileTheEventLoopRuns) {
  ASSERT_TRUE(connected);
  constexpr int kCommands = 40;
  for (int i = 0; i < kCommands; ++i) {
    ASSERT_TRUE(i % 2 == 0 ? adapter->getI2CFrequencyKHz() : adapter->getUartBaudRate());
  }
  ASSERT_TRUE(pumpUntil([&] { return queue().size() == 0 && !adapter->writeTimeoutCall().pending(); }, 30000))
      << queue().size() << " left";
  QStringList expected;
  for (int i = 0; i < kCommands; ++i) expected << (i % 2 == 0 ? "I2C0 CLK ?" : "UART0 BAUD ?");
  EXPECT_EQ(commands(), expected);
  EXPECT_EQ(window.callsNamed("updateI2CPanel").size(), kCommands / 2);
  EXPECT_EQ(window.callsNamed("updateUARTPanel").size(), kCommands / 2);
  EXPECT_FALSE(queue().waitForResponse());
}

}  // namespace
