/*
 * Integration tests that drive SerialPort against a simulated adapter on a pseudo-terminal and
 * check what reaches the simulator and what comes back. Before each test the fixture clears the
 * simulator's unknownReply and binds the port to the simulator's entry, so every test starts bound
 * but not open. Tests open, write, peek with lookAhead, read with readAll, close, rebind and
 * unplug the port. Some writes come from a separate std::thread while this thread processes no
 * events; other checks pump the event loop through waitFor until a predicate holds. The unplug
 * test also measures this thread's CPU time while its event loop runs.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "support/EventWait.h"
#include "tools/vexo-sim/Simulator.h"

namespace {

// Shorthand for waitWhileRunningEvents from the support header; callers assert on the bool it
// returns.
bool waitFor(const std::function<bool()>& done) { return waitWhileRunningEvents(done); }

// CPU time this thread spends running its event loop for ms milliseconds.
std::chrono::nanoseconds cpuWhileRunningEvents(int ms) {
  // CLOCK_THREAD_CPUTIME_ID counts only this thread's CPU time, so time spent waiting inside the
  // loop adds nothing and only busy event handling shows up.
  timespec before{};
  timespec after{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
  QEventLoop loop;
  // The timer is parented to the loop, so it quits exactly this loop after ms milliseconds; exec()
  // blocks and runs events until then.
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
  // The nanosecond difference can be negative when a second boundary passes: before 1.9 s and
  // after 2.1 s gives 1 s + (-800 ms) = 200 ms, which is still the right total.
  return std::chrono::seconds(after.tv_sec - before.tv_sec) + std::chrono::nanoseconds(after.tv_nsec - before.tv_nsec);
}

class serialPortTest : public testing::Test {
 protected:
  void SetUp() override {
    sim.withState([](sim::DeviceState& s) { s.unknownReply.clear(); });
    port.bind(sim.portEntry());
  }
  // sim is declared before port, so port is destroyed first while the simulator's device still
  // exists.
  sim::Simulator sim;
  SerialPort port;
};

TEST_F(serialPortTest, OpeningAnOpenPortSucceedsAndKeepsItOpen) {
  // The name and location come from the simulator's port entry; the location is the slave side of
  // the pseudo-terminal.
  EXPECT_EQ(port.portName(), "ttyACM90");
  EXPECT_EQ(port.location(), sim.slavePath());
  ASSERT_TRUE(port.open());
  // A second open on an already open port must also return true and leave it open; the write that
  // follows proves the port still works.
  ASSERT_TRUE(port.open());
  EXPECT_TRUE(port.isOpen());
  ASSERT_TRUE(port.write("+HWVER ?\n"));
  EXPECT_TRUE(sim.waitForReceived("+HWVER ?\n"));
}

// The worker writes while the GUI thread is blocked (the 1 s sleep around a reset), so a write
// must not need the GUI thread's event loop.
struct Payload {
  // Used as the test-name suffix and as the only thing PrintTo prints.
  const char* label;
  QByteArray bytes;
};

// Keeps gtest from dumping the bytes, which reach 256 KiB in one case.
void PrintTo(const Payload& p, std::ostream* os) { *os << p.label; }

class serialPortWriteTest : public serialPortTest, public testing::WithParamInterface<Payload> {};

TEST_P(serialPortWriteTest, WriteFromAnotherThreadArrivesWhileTheGuiThreadIsBlocked) {
  ASSERT_TRUE(port.open());
  const QByteArray payload = GetParam().bytes;
  std::atomic<bool> ok{false};
  // The thread is joined before any waiting, so the whole write finishes while this thread runs no
  // event loop.
  std::thread writer([&] { ok = port.write(payload); });
  writer.join();
  EXPECT_TRUE(ok);
  // Still no event processing on this thread.
  EXPECT_TRUE(sim.waitForReceived(payload, 10000)) << sim.received().size() << " of " << payload.size();
}

// The literal has an embedded NUL, so the QByteArray is built with an explicit length: sizeof
// minus 1 drops only the terminating NUL and keeps the one in the middle.
constexpr char kRawText[] = "bridge text \xff\xfe\x00 without end";

QByteArray bigPayload() {
  QByteArray bytes;
  // 256 * 1024 = 262144 bytes. Since 7 and 251 share no factor, the values cycle through 0..250
  // with a period of 251, which never lines up with a power-of-two boundary; for example i = 37
  // gives 259 % 251 = 8.
  for (int i = 0; i < 256 * 1024; ++i) bytes += static_cast<char>(i * 7 % 251);
  return bytes;
}

// Each case is named after its label, for example Payloads/serialPortWriteTest.Write.../raw_bytes.
INSTANTIATE_TEST_SUITE_P(Payloads, serialPortWriteTest,
                         testing::Values(Payload{"command", "+RESET\n"},
                                         Payload{"raw_bytes", QByteArray(kRawText, sizeof kRawText - 1)},
                                         Payload{"larger_than_the_tty_buffer", bigPayload()}),
                         [](const auto& info) { return std::string(info.param.label); });

// lookAhead must return the waiting bytes without consuming them: two calls give the same text and
// bytesAvailable stays at 12 until readAll takes everything.
TEST_F(serialPortTest, LookAheadLeavesInputForTheRead) {
  int arrivals = 0;
  QObject::connect(&port, &SerialPort::dataAvailable, [&] { ++arrivals; });
  ASSERT_TRUE(port.open());
  const QByteArray reply = "-HWVER 1.0\r\n";
  sim.sendUnsolicited(reply);
  ASSERT_TRUE(waitFor([&] { return port.bytesAvailable() == reply.size(); }));
  EXPECT_GE(arrivals, 1);
  EXPECT_EQ(port.lookAhead(), reply);
  EXPECT_EQ(port.lookAhead(), reply);
  EXPECT_EQ(port.bytesAvailable(), reply.size());
  EXPECT_EQ(port.readAll(), reply);
  EXPECT_EQ(port.bytesAvailable(), 0);
  EXPECT_TRUE(port.lookAhead().isEmpty());
}

// Text that was already sitting in the pseudo-terminal before open must not appear after it.
TEST_F(serialPortTest, InputFromBeforeTheOpenIsDropped) {
  sim.sendUnsolicited("-HWVER 1.0\r\n");
  {
    // Wait until the text is waiting in the device, without reading it.
    const int fd = ::open(sim.slavePath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    // The slave is opened read-only, non-blocking and with O_NOCTTY, so this process gains no
    // controlling terminal; poll waits up to 5 s for input, and the fd is closed before the
    // assertion, so it is not leaked on failure.
    ASSERT_GE(fd, 0);
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, 5000);
    ::close(fd);
    ASSERT_EQ(ready, 1);
  }
  ASSERT_TRUE(port.open());
  sim.sendUnsolicited("-OK\r\n");
  // 5 is the length of "-OK\r\n"; readAll returning exactly that shows the earlier 12-byte line
  // was discarded rather than queued ahead of it.
  ASSERT_TRUE(waitFor([&] { return port.bytesAvailable() >= 5; }));
  EXPECT_EQ(port.readAll(), "-OK\r\n");
}

// Write must return false in each of these states: never opened, opened then closed, bound to a
// path that doesn't exist, and, for the default-constructed port, never bound at all.
TEST_F(serialPortTest, WriteFailsCleanlyWhenThePortIsNotOpen) {
  EXPECT_FALSE(port.write("+FWVER\n"));
  ASSERT_TRUE(port.open());
  port.close();
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(port.write("+FWVER\n"));
  // Confirms that the refused writes sent nothing to the simulator within 100 ms.
  EXPECT_TRUE(sim.expectSilence(100));

  port.bind({"ttyACM91", "/nonexistent/ttyACM91"});
  EXPECT_FALSE(port.open());
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(port.write("+FWVER\n"));

  SerialPort unbound;
  EXPECT_FALSE(unbound.open());
}

// Rebinding an open port closes it; the next open and write go to the other simulator only.
TEST_F(serialPortTest, RebindingClosesAndTheNextOpenUsesTheNewDevice) {
  sim::Simulator other;
  ASSERT_TRUE(port.open());
  port.bind(other.portEntry("ttyACM91"));
  EXPECT_FALSE(port.isOpen());
  ASSERT_TRUE(port.open());
  ASSERT_TRUE(port.write("+CMDVER\n"));
  EXPECT_TRUE(other.waitForReceived("+CMDVER\n"));
  EXPECT_TRUE(sim.received().isEmpty());
}

// close() runs on this thread while another thread keeps writing; the test expects writes after
// the close to fail rather than crash.
TEST_F(serialPortTest, CloseWhileAnotherThreadWritesIsSafe) {
  ASSERT_TRUE(port.open());
  std::atomic<bool> stop{false};
  std::atomic<int> failedAfterClose{0};
  std::atomic<bool> closed{false};
  std::thread writer([&] {
    while (!stop) {
      // The flag is read before the write starts, so a write already running when close() happens
      // is not counted; only failures of writes begun after the close are.
      const bool wasClosed = closed;
      if (!port.write("+FWVER\n") && wasClosed) ++failedAfterClose;
    }
  });
  // Two back-to-back commands show the writer is actively writing before the port is closed.
  ASSERT_TRUE(sim.waitForReceivedContaining("+FWVER\n+FWVER\n"));
  port.close();
  closed = true;
  // At least one failed write after the close must be seen before the writer is stopped and
  // joined.
  ASSERT_TRUE(waitFor([&] { return failedAfterClose > 0; }));
  stop = true;
  writer.join();
  EXPECT_FALSE(port.isOpen());
}

// Pulling the adapter out: the port closes itself and, with notification on, says so once; the
// hung-up device must not keep the GUI thread busy.
class serialPortUnplugTest : public serialPortTest, public testing::WithParamInterface<bool> {};

// Runs once with line-state notification on and once with it off; lineStateChanged is counted
// either way.
TEST_P(serialPortUnplugTest, UnplugClosesThePortAndReportsOnceWhenNotifying) {
  const bool notify = GetParam();
  int reports = 0;
  QObject::connect(&port, &SerialPort::lineStateChanged, [&] { ++reports; });
  ASSERT_TRUE(port.open());
  port.setLineStateNotification(notify);
  EXPECT_EQ(port.lineStateNotification(), notify);

  sim.unplug();
  ASSERT_TRUE(waitFor([&] { return !port.isOpen(); }));
  EXPECT_FALSE(port.write("+FWVER\n"));

  // 300 ms of event processing must cost under 100 ms of this thread's CPU time after the hang-up.
  const auto cpu = cpuWhileRunningEvents(300);
  EXPECT_LT(cpu, std::chrono::milliseconds(100)) << "busy after the unplug";
  // Exactly one report when notifying, none otherwise.
  EXPECT_EQ(reports, notify ? 1 : 0);
  EXPECT_FALSE(port.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Notification, serialPortUnplugTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

}  // namespace
