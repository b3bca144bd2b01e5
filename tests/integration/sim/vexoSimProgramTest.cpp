// The vexo-sim program as `scripts/run --simulated` uses it: started with --link, found through
// ORVANTA_EXTRA_PORTS, answering over its pseudo-terminal, and cleaning up when terminated.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "platform/PortLister.h"
#include "platform/SerialPort.h"
#include "support/EventWait.h"

namespace {

bool waitFor(const std::function<bool()>& done) { return waitWhileRunningEvents(done, 10000); }

// The next line the program prints, without its line ending; empty when none comes in time.
QString nextLine(QProcess& process) {
  if (!waitFor([&] {
        process.waitForReadyRead(20);
        return process.canReadLine();
      }))
    return {};
  return QString::fromLocal8Bit(process.readLine()).trimmed();
}

class vexoSimProgramTest : public testing::Test {
 protected:
  void TearDown() override {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(10000);
    }
  }

  void start(const QStringList& arguments) {
    process.start(QStringLiteral(VEXO_SIM_PROGRAM), arguments);
    ASSERT_TRUE(process.waitForStarted(10000)) << process.errorString().toStdString();
  }

  QTemporaryDir dir;
  QProcess process;
};

struct BadArguments {
  const char* name;
  QStringList arguments;  // "{dir}" stands for a temporary folder
};

void PrintTo(const BadArguments& c, std::ostream* os) { *os << c.name; }

class vexoSimProgramArgumentsTest : public vexoSimProgramTest,
                                    public testing::WithParamInterface<BadArguments> {};

TEST_P(vexoSimProgramArgumentsTest, RefusesWithUsageAndCreatesNothing) {
  QStringList arguments = GetParam().arguments;
  arguments.replaceInStrings(QStringLiteral("{dir}"), dir.path());
  start(arguments);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 2);
  EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
  EXPECT_FALSE(process.readAllStandardError().isEmpty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, vexoSimProgramArgumentsTest,
    testing::Values(BadArguments{"UnknownOption", {"--verbose"}},
                    BadArguments{"LinkWithoutPath", {"--link"}},
                    BadArguments{"LinkNotNamedLikeAnAdapterPort", {"--link", "{dir}/serial0"}},
                    BadArguments{"HardwareVersionWithoutText", {"--hwver"}},
                    BadArguments{"DelayNotANumber", {"--probe-delay", "soon"}},
                    BadArguments{"NegativeGap", {"--split-gap", "-1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A whole-bus scan is answered the way a slow bus makes the adapter answer it, line by line over
// most of a second, so a user trying the program sees the scan in progress before its results.
TEST_F(vexoSimProgramTest, WholeBusScanTakesSeveralBursts) {
  start({});
  const QString device = nextLine(process);
  ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();
  SerialPort port;
  port.bind(PortEntry{QStringLiteral("ttyACM-scan"), device});
  ASSERT_TRUE(port.open());
  QByteArray input;
  QElapsedTimer sent;
  sent.start();
  ASSERT_TRUE(port.write("I2C0 SCAN\n"));
  ASSERT_TRUE(waitFor([&] {
    input += port.readAll();
    return input.contains("-I2C0 SCAN OK\r\n");
  })) << input.toStdString();
  // Lateness on a loaded machine can only lengthen what is measured here.
  EXPECT_GE(sent.elapsed(), 600);
  EXPECT_TRUE(input.contains("-I2C0 SCAN 0xA0 OK\r\n")) << input.toStdString();
  EXPECT_LT(input.indexOf("-I2C0 SCAN 0xA0 OK"), input.indexOf("-I2C0 SCAN OK"));
  port.close();
}

TEST_F(vexoSimProgramTest, LinkedDeviceAnswersRestartsAfterResetAndIsRemovedOnTermination) {
  ASSERT_TRUE(dir.isValid());
  const QString link = dir.filePath(QStringLiteral("ttyACM-sim"));
  start({QStringLiteral("--link"), link});
  const QString device = nextLine(process);
  ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();
  ASSERT_TRUE(waitFor([&] { return QFileInfo(link).symLinkTarget() == device; }));

  // Shown to the program as scripts/run does.
  const QByteArray savedExtra = qgetenv("ORVANTA_EXTRA_PORTS");
  qputenv("ORVANTA_EXTRA_PORTS", link.toLocal8Bit());
  const QList<PortEntry> listed = SystemPortLister().ports();
  if (savedExtra.isNull())
    qunsetenv("ORVANTA_EXTRA_PORTS");
  else
    qputenv("ORVANTA_EXTRA_PORTS", savedExtra);
  const auto entry = std::find_if(listed.begin(), listed.end(),
                                  [&](const PortEntry& e) { return e.location == link; });
  ASSERT_NE(entry, listed.end());
  EXPECT_EQ(entry->name, "ttyACM-sim");
  EXPECT_TRUE(PortLister::isCandidatePort(entry->name));

  SerialPort port;
  port.bind(*entry);
  ASSERT_TRUE(port.open());
  QByteArray input;
  auto replyHolds = [&](const QByteArray& text) {
    return waitFor([&] {
      input += port.readAll();
      return input.contains(text);
    });
  };
  ASSERT_TRUE(port.write("+HWVER ?\n"));
  EXPECT_TRUE(replyHolds("-HWVER 1.0\r\n")) << input.toStdString();

  // The adapter restarts on a new device, and the link follows it.
  input.clear();
  ASSERT_TRUE(port.write("+RESET\n"));
  EXPECT_TRUE(replyHolds("-OK\r\n")) << input.toStdString();
  const QString restarted = nextLine(process);
  ASSERT_TRUE(restarted.startsWith(QLatin1String("/dev/"))) << restarted.toStdString();
  EXPECT_TRUE(waitFor([&] { return QFileInfo(link).symLinkTarget() == restarted; }));
  EXPECT_TRUE(waitFor([&] { return !port.isOpen(); }));
  ASSERT_TRUE(port.open());
  input.clear();
  ASSERT_TRUE(port.write("+FWVER\n"));
  EXPECT_TRUE(replyHolds("-FWVER ")) << input.toStdString();
  port.close();

  process.terminate();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_FALSE(QFileInfo(link).isSymLink());
}

}  // namespace
