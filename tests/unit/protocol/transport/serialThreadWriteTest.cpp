// The worker's writes against an adapter that drains slowly or not at all: long bridge text goes
// out whole and in order, the GUI thread is never held on the queue's lock, and a write that
// cannot finish abandons its output and is handled like a lost port.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "support/wireFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
using A = tarvoHostAdapter;

// The longest the GUI thread may wait on the queue's lock (the aim is about 250 ms; the margin
// keeps the check sound on a machine busy with other work, and far below the old 2 s).
constexpr auto kLockLimit = std::chrono::milliseconds(500);

// Patterned text without line ending, so a lost, doubled or reordered piece shows.
QByteArray pattern(qsizetype size) {
  QByteArray out;
  out.reserve(size);
  for (qsizetype i = 0; out.size() < size; ++i) out += QByteArray::number(i % 100000).rightJustified(6, 'x');
  return out.left(size);
}

class serialThreadWriteTest : public ::testing::Test, protected wireFixture {
 protected:
  serialThreadWriteTest() {
    EXPECT_TRUE(connected);
    port.setLineStateNotification(true);
    QObject::connect(&port, &SerialPort::lineStateChanged, [this] { ++losses; });
  }

  void queueCommand(const QByteArray& text, State state) {
    ASSERT_TRUE(queue().add(std::make_shared<serialCommand>(QString::fromUtf8(text), state, false)));
  }

  // Runs the GUI side until done() holds, timing every look at the queue's size.
  bool pumpTimingTheLock(const std::function<bool()>& done, int timeoutMs) {
    return pumpUntil(
        [&] {
          const auto before = Clock::now();
          (void)queue().size();
          longestLockWait = std::max(longestLockWait, Clock::now() - before);
          return done();
        },
        timeoutMs);
  }

  int losses = 0;
  Clock::duration longestLockWait{};
};

TEST_F(serialThreadWriteTest, LongBridgeTextToASlowAdapterGoesOutWholeAndInOrder) {
  // Four seconds' worth at this rate: twice what a single bounded write could wait.
  sim.setReadRate(64 * 1024);
  const QByteArray payload = pattern(256 * 1024);
  queueCommand(payload, A::uartBridgeData);
  queueCommand("+FWVER", A::fwVersionQuery);

  const QByteArray expected = payload + "+FWVER\n";
  ASSERT_TRUE(pumpTimingTheLock([&] { return sim.received().size() >= expected.size(); }, 30000))
      << sim.received().size() << " of " << expected.size() << " bytes arrived";
  EXPECT_TRUE(sim.received() == expected) << "the bridge text arrived cut, reordered or glued";
  EXPECT_LT(longestLockWait, kLockLimit);
  EXPECT_EQ(losses, 0);
  EXPECT_TRUE(port.isOpen());
}

class serialThreadStallTest;

struct StallCase {
  const char* name;
  // Leaves the adapter taking nothing more, with something queued that cannot go out.
  std::function<void(serialThreadStallTest&)> stall;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class serialThreadStallTest : public serialThreadWriteTest, public ::testing::WithParamInterface<StallCase> {
 public:
  using serialThreadWriteTest::queueCommand;
  QString slavePath() const { return sim.slavePath(); }
};

// The adapter stops reading: after the write's bound the output still waiting is thrown away,
// the loss is reported once, the port is closed, and nothing of the stalled text nor of what
// followed it reaches the adapter once it reads again.
TEST_P(serialThreadStallTest, StalledWriteIsAbandonedAndReportedOnceAsALostPort) {
  sim.setReadingPaused(true);
  GetParam().stall(*this);
  queueCommand("+HWVER", A::hwVersionQuery);

  ASSERT_TRUE(pumpTimingTheLock([&] { return losses > 0; }, 15000));
  pumpTimingTheLock([] { return false; }, 500);
  EXPECT_EQ(losses, 1);
  EXPECT_FALSE(port.isOpen());
  EXPECT_LT(longestLockWait, kLockLimit);

  sim.setReadingPaused(false);
  pumpFor(500);
  const QByteArray arrived = sim.received();
  // At most what already sat in the adapter's own input buffer gets through.
  EXPECT_LT(arrived.size(), 8192) << "the unsent output was not thrown away";
  EXPECT_FALSE(arrived.contains("+HWVER"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, serialThreadStallTest,
    ::testing::Values(
        StallCase{"BridgeText", [](serialThreadStallTest& t) { t.queueCommand(pattern(512 * 1024), A::uartBridgeData); }},
        StallCase{"CommandLine",
                  [](serialThreadStallTest& t) {
                    // Someone else fills the line first, so even a short command cannot go out.
                    const int fd = ::open(t.slavePath().toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
                    ASSERT_GE(fd, 0);
                    // Until the pty takes no byte more, also once its own buffers have moved on.
                    const QByteArray block(4096, 'z');
                    for (qint64 took = 1; took > 0; QThread::msleep(50)) {
                      took = 0;
                      for (size_t size : {size_t{4096}, size_t{1}}) {
                        for (ssize_t n; (n = ::write(fd, block.constData(), size)) > 0;) took += n;
                      }
                    }
                    ::close(fd);
                    t.queueCommand("+FWVER", A::fwVersionQuery);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
