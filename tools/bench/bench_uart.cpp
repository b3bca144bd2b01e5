// bench_uart: the simulated adapter streams UART bridge traffic at 1 MB/s for 60 s (bench_uart
// [seconds]) into the real window, connected over a pseudo-terminal with its worker and reply
// assembly, while the traffic view shows it. Afterwards the view is saved and the file compared
// byte for byte with everything the adapter sent (as the view shows it: the stream's line ends
// are the protocol's backslash-n texts). Reports the bytes lost, how late a 10 ms timer on the GUI
// thread ran (goal: never more than 100 ms), the CPU time, the resident memory of this process
// (the window, the simulator and the bench, which keeps no copy of the stream) at the end of the
// stream (goal: at most 120 MB) and its growth per MB received over the last 30 s (goal: at most
// 0.05), and the rate at which the view kept up with the stream.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Allocator.h"
#include "platform/Services.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "tools/vexo-sim/Simulator.h"
#include "ui/main/MainWindow.h"

namespace {

// Answers the save dialog with one path; everything else is declined or ignored.
class BenchServices : public Services {
 public:
  QString savePath;
  void messageBox(const QString&) override {}
  bool twoButtonDialog(const QString&, const QString&, const QString&, DialogIcon) override { return false; }
  void openUrl(const QUrl&) override {}
  QString saveFileName(const QString&, const QString&, const QString&, const QStringList&) override { return savePath; }
  void sleepGui(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.hasExpired(timeoutMs)) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Resident memory of this process, from the kernel's own account of it.
double residentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// One line of the stream: printable text ended by the protocol's backslash-n line end.
QByteArray streamLine(qint64 n) {
  return QByteArray("line ") + QByteArray::number(n).rightJustified(9, '0') +
         " the quick brown fox jumps over the lazy dog 0123456789" + "\\n";
}

// The same line as the view shows it.
QByteArray shownLine(qint64 n) {
  QByteArray line = streamLine(n);
  line.chop(2);
  return line + '\n';
}

// Least-squares slope of y over x.
double slope(const std::vector<std::pair<double, double>>& points) {
  if (points.size() < 2) return 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [x, y] : points) {
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double n = double(points.size());
  const double d = n * sxx - sx * sx;
  return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

bool fail(const char* what) {
  std::fprintf(stderr, "bench_uart: %s\n", what);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  releaseLargeBlocksWhenFreed();  // as the program does at start
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  constexpr qint64 kBytesPerSecond = 1000 * 1000;
  constexpr int kTickMs = 10;

  BenchServices services;
  Services::setInstance(&services);
  QTemporaryDir dir;
  services.savePath = dir.filePath(QStringLiteral("UartLog.txt"));

  sim::Simulator sim;
  sim.setRecordingSent(false);  // the simulator's record would be a second copy of the stream
  sim.setBridgeHook([](const QByteArray&, sim::DeviceState&) { return sim::Reply::silence(); });
  MainWindow::setSplashShownForTests(false);
  auto window = std::make_unique<MainWindow>();
  window->setPortLister(std::make_shared<sim::FixedPortLister>(QList<PortEntry>{sim.portEntry()}));
  window->Event_Open();
  const auto settled = [&] {
    return window->commandQueue().size() == 0 && !window->commandQueue().waitForResponse();
  };
  if (!runUntil([&] { return !window->isScanning() && window->cboHostAdapterList->count() == 1; }, 10000)) {
    return fail("the simulated adapter was not found"), 1;
  }
  window->btnConnDisconn->click();
  if (!runUntil([&] { return window->lblModeFooter->text() == QLatin1String("Mode: IO") && settled(); }, 10000)) {
    return fail("connecting failed"), 1;
  }
  window->btnActivateUART->click();
  if (!runUntil([&] { return window->btnActivateUART->text() == QLatin1String("Deactivate UART Mode") && settled(); },
                10000)) {
    return fail("UART mode was not reached"), 1;
  }
  window->btnUARTStartStop->click();
  if (!runUntil([&] { return window->tarvo()->uart0BridgeOpen && settled(); }, 10000)) {
    return fail("the bridge did not open"), 1;
  }

  // The GUI thread's lateness: a 10 ms timer, and how much later than that each tick came.
  std::vector<double> lateMs;
  lateMs.reserve(size_t(seconds) * 200);
  QElapsedTimer tickClock;
  tickClock.start();
  qint64 lastTick = tickClock.nsecsElapsed();
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = tickClock.nsecsElapsed();
    lateMs.push_back(std::max(0.0, double(now - lastTick) / 1e6 - kTickMs));
    lastTick = now;
  });
  probe.start(kTickMs);

  // The stream, paced by the clock: each tick sends what the rate owes by then. Ten times a second
  // the feeder also takes the process's resident memory: the allocator's ups and downs weigh less
  // in the slope of many samples.
  std::atomic<qint64> sentBytes{0};
  std::atomic<qint64> sentLines{0};
  std::mutex samplesMutex;
  std::vector<std::pair<double, double>> samples;  // (MB sent, MB resident), ten times a second
  std::vector<double> sampleSeconds;  // when each was taken, in seconds into the stream
  std::atomic<bool> feeding{true};
  const double residentBefore = residentMB();
  const double cpuBefore = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  std::thread feeder([&] {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    qint64 line = 0;
    qint64 bytes = 0;
    constexpr int kTicksPerSample = 100 / kTickMs;
    for (int tick = 1; tick <= seconds * 1000 / kTickMs; ++tick) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(tick * kTickMs));
      QByteArray chunk;
      while (bytes + chunk.size() < qint64(tick) * kTickMs * kBytesPerSecond / 1000) chunk += streamLine(line++);
      bytes += chunk.size();
      sim.sendUnsolicited(chunk);
      sentBytes = bytes;
      sentLines = line;
      if (tick % kTicksPerSample == 0) {
        const double rss = residentMB();
        std::lock_guard lock(samplesMutex);
        samples.emplace_back(double(bytes) / 1e6, rss);
        sampleSeconds.push_back(double(tick * kTickMs) / 1000.0);
      }
    }
    feeding = false;
  });

  // How far the view has shown the stream: its last line that holds text is the last line sent.
  const auto lastLineShown = [&] {
    if (sentLines.load() == 0) return false;
    QTextBlock block = window->txtUartTraffic->document()->lastBlock();
    while (block.isValid() && block.text().isEmpty()) block = block.previous();
    return block.isValid() && block.text().toLatin1() + '\n' == shownLine(sentLines.load() - 1);
  };
  runUntil([&] { return !feeding.load(); }, (seconds + 30) * 1000);
  feeder.join();
  const double residentAtEnd = residentMB();
  const bool caughtUp = runUntil(lastLineShown, 60000);
  const double streamSeconds = double(wall.nsecsElapsed()) / 1e9;
  probe.stop();
  const double cpu = cpuSeconds() - cpuBefore;
  const long streamPeakKiB = peakKiB();  // before saving

  // Growth over the last 30 s of the stream (or its second half, when shorter).
  std::vector<std::pair<double, double>> lastPart;
  const double from = std::max(double(seconds) - 30.0, double(seconds) / 2.0);
  for (size_t i = 0; i < samples.size(); ++i) {
    if (sampleSeconds[i] >= from) lastPart.push_back(samples[i]);
  }
  const double growth = slope(lastPart);

  // The saved file against the stream as shown, line by line, without holding either whole.
  window->btnUARTSaveLog_Action();
  QFile file(services.savePath);
  const bool opened = file.open(QIODevice::ReadOnly);
  const qint64 savedSize = opened ? file.size() : 0;
  qint64 wantSize = 0;
  qint64 firstDifference = -1;
  for (qint64 n = 0; n < sentLines.load(); ++n) {
    const QByteArray want = shownLine(n);
    if (firstDifference < 0) {
      const QByteArray got = opened ? file.read(want.size()) : QByteArray();
      if (got != want) {
        qint64 i = 0;
        while (i < got.size() && got.at(i) == want.at(i)) ++i;
        firstDifference = wantSize + i;
      }
    }
    wantSize += want.size();
  }
  if (firstDifference < 0 && savedSize != wantSize) firstDifference = std::min(savedSize, wantSize);

  std::sort(lateMs.begin(), lateMs.end());
  const double maxLate = lateMs.empty() ? 0 : lateMs.back();
  const double p99 = lateMs.empty() ? 0 : lateMs[size_t(double(lateMs.size() - 1) * 0.99)];
  const long over100 = long(std::count_if(lateMs.begin(), lateMs.end(), [](double ms) { return ms > 100; }));

  constexpr double kGoalResidentMB = 120;
  constexpr double kGoalGrowth = 0.05;
  std::printf("stream: %d s at %lld bytes/s, %lld bytes sent\n", seconds, kBytesPerSecond, sentBytes.load());
  std::printf("view caught up: %s, %.1f s after the start (stream / wall = %.2f)\n", caughtUp ? "yes" : "NO",
              streamSeconds, double(seconds) / streamSeconds);
  std::printf("saved file: %lld bytes, expected %lld; first difference at %lld; bytes lost: %lld %s\n", savedSize,
              wantSize, firstDifference, std::max<qint64>(0, wantSize - savedSize),
              firstDifference < 0 ? "ok" : "MISSED");
  std::printf("GUI lateness of a %d ms timer over %zu ticks: max %.1f ms, 99th percentile %.1f ms, ticks over 100 ms: %ld (goal 0) %s\n",
              kTickMs, lateMs.size(), maxLate, p99, over100, over100 == 0 ? "ok" : "MISSED");
  std::printf("CPU time: %.1f s over %.1f s (%.0f%% of one core); peak memory %.0f MB\n", cpu, streamSeconds,
              100.0 * cpu / streamSeconds, double(streamPeakKiB) / 1024.0);
  std::printf("resident memory (VmRSS of this process): %.1f MB before the stream, %.1f MB at its end "
              "(%.2f of the goal of %.0f MB) %s\n",
              residentBefore, residentAtEnd, residentAtEnd / kGoalResidentMB, kGoalResidentMB,
              residentAtEnd <= kGoalResidentMB ? "ok" : "MISSED");
  std::printf("resident memory growth over the last %.0f s: %.3f MB per MB received (goal at most %.2f) %s\n",
              double(seconds) - from, growth, kGoalGrowth, growth <= kGoalGrowth ? "ok" : "MISSED");
  std::printf("side-by-side serial terminal: none installed on this machine, no reference run\n");

  window.reset();
  Services::setInstance(nullptr);
  return firstDifference < 0 && over100 == 0 && residentAtEnd <= kGoalResidentMB && growth <= kGoalGrowth ? 0 : 1;
}
