// The simulated adapter program's discovery behaviours: another hardware version, a port that
// never answers the probe, a late answer, and replies split over two bursts.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Arrival {
  QByteArray bytes;
  qint64 atMs;  // since the probe was written
};

// Writes the probe to the device and collects what comes back for `forMs`.
std::vector<Arrival> probe(const QString& device, const QByteArray& command, int forMs) {
  std::vector<Arrival> got;
  const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return got;
  termios tio{};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(fd, TCSANOW, &tio);
  const auto start = Clock::now();
  if (::write(fd, command.constData(), static_cast<size_t>(command.size())) == command.size()) {
    for (;;) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      if (elapsed >= forMs) break;
      pollfd pfd{fd, POLLIN, 0};
      if (::poll(&pfd, 1, static_cast<int>(forMs - elapsed)) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got.push_back({QByteArray(buffer, static_cast<qsizetype>(n)),
                     std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()});
    }
  }
  ::close(fd);
  return got;
}

QByteArray joined(const std::vector<Arrival>& arrivals) {
  QByteArray all;
  for (const Arrival& a : arrivals) all += a.bytes;
  return all;
}

class SimulatedAdapterProgramTest : public testing::Test {
 protected:
  void TearDown() override {
    process.kill();
    process.waitForFinished(10000);
  }
  // Starts the program; its device path, or empty.
  QString start(const QStringList& arguments) {
    process.start(QStringLiteral(VEXO_SIM_PROGRAM), arguments);
    if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000)) return {};
    return QString::fromLocal8Bit(process.readLine()).trimmed();
  }
  QProcess process;
};

TEST_F(SimulatedAdapterProgramTest, AnotherHardwareVersion) {
  const QString device = start({"--hwver", "2.0"});
  ASSERT_FALSE(device.isEmpty());
  EXPECT_EQ(joined(probe(device, "+HWVER ?\n", 1000)), "-HWVER 2.0\r\n");
}

TEST_F(SimulatedAdapterProgramTest, SilentToTheProbeOnly) {
  const QString device = start({"--silent"});
  ASSERT_FALSE(device.isEmpty());
  EXPECT_TRUE(probe(device, "+HWVER ?\n", 800).empty());
  EXPECT_EQ(joined(probe(device, "+FWVER\n", 1000)), "-FWVER 1.0.3\r\n");
}

TEST_F(SimulatedAdapterProgramTest, LateProbeAnswer) {
  const QString device = start({"--probe-delay", "600"});
  ASSERT_FALSE(device.isEmpty());
  const std::vector<Arrival> got = probe(device, "+HWVER ?\n", 2500);
  ASSERT_FALSE(got.empty());
  EXPECT_GE(got.front().atMs, 550);
  EXPECT_EQ(joined(got), "-HWVER 1.0\r\n");
}

TEST_F(SimulatedAdapterProgramTest, RepliesInTwoBursts) {
  // A gap wide enough that a reader woken late still sees the first burst alone.
  const QString device = start({"--split-gap", "400"});
  ASSERT_FALSE(device.isEmpty());
  const std::vector<Arrival> got = probe(device, "+HWVER ?\n", 2000);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, "-HWVER");
  EXPECT_EQ(got[1].bytes, " 1.0\r\n");
  EXPECT_GE(got[1].atMs - got[0].atMs, 100);
}

}  // namespace
