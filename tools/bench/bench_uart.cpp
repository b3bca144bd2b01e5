// bench_uart: the simulated adapter streams UART bridge traffic at 1 MB/s for 60 s (bench_uart
// [seconds]) into the real window, connected over a pseudo-terminal with its worker and reply
// assembly, while the traffic view shows it. Afterwards the view is saved and the file compared
// byte for byte with everything the adapter sent (as the view shows it: the stream's line ends
// are the protocol's backslash-n texts). Reports the bytes lost, how late a 10 ms timer on the GUI
// thread ran (goal: never more than 100 ms), the CPU time and the peak memory, and the rate at
// which the view kept up with the stream.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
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
#include <thread>
#include <vector>

#include "platform/Services.h"
#include "protocol/serialQueue.h"
#include "protocol/tarvoHostAdapter.h"
#include "tools/vexo-sim/Simulator.h"
#include "ui/main/MainWindow.h"
#include "ui/panels/uartTraffic.h"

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

// One line of the stream: printable text ended by the protocol's backslash-n line end.
QByteArray streamLine(qint64 n) {
  return QByteArray("line ") + QByteArray::number(n).rightJustified(9, '0') +
         " the quick brown fox jumps over the lazy dog 0123456789" + "\\n";
}

bool fail(const char* what) {
  std::fprintf(stderr, "bench_uart: %s\n", what);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  constexpr qint64 kBytesPerSecond = 1000 * 1000;
  constexpr int kTickMs = 10;

  BenchServices services;
  Services::setInstance(&services);
  QTemporaryDir dir;
  services.savePath = dir.filePath(QStringLiteral("UartLog.txt"));

  sim::Simulator sim;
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

  // The stream, paced by the clock: each tick sends what the rate owes by then.
  QByteArray sent;
  sent.reserve(qsizetype(seconds) * kBytesPerSecond + 4096);
  std::atomic<bool> feeding{true};
  const double cpuBefore = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  std::thread feeder([&] {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    qint64 line = 0;
    for (int tick = 1; tick <= seconds * 1000 / kTickMs; ++tick) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(tick * kTickMs));
      QByteArray chunk;
      while (sent.size() + chunk.size() < qint64(tick) * kTickMs * kBytesPerSecond / 1000) chunk += streamLine(line++);
      sent += chunk;
      sim.sendUnsolicited(chunk);
    }
    feeding = false;
  });

  // How far the view has shown the stream (its document counts a final paragraph end too).
  const auto viewBytes = [&] { return qint64(window->txtUartTraffic->document()->characterCount() - 1); };
  runUntil([&] { return !feeding.load(); }, (seconds + 30) * 1000);
  feeder.join();
  // Every backslash-n of the stream shows as one line end.
  const qint64 expectedSize = sent.size() - sent.count("\\n");
  const bool caughtUp = runUntil([&] { return viewBytes() >= expectedSize; }, 60000);
  const double streamSeconds = double(wall.nsecsElapsed()) / 1e9;
  probe.stop();
  const double cpu = cpuSeconds() - cpuBefore;
  const long streamPeakKiB = peakKiB();  // before the comparison's own copies of the text
  const QString expected = uartTraffic::shownFromReceived(QString::fromLatin1(sent));

  window->btnUARTSaveLog_Action();
  QFile file(services.savePath);
  QByteArray saved;
  if (file.open(QIODevice::ReadOnly)) saved = file.readAll();
  const QByteArray want = expected.toUtf8();
  qint64 firstDifference = -1;
  for (qint64 i = 0; i < std::min(saved.size(), want.size()); ++i) {
    if (saved.at(i) != want.at(i)) {
      firstDifference = i;
      break;
    }
  }
  if (firstDifference < 0 && saved.size() != want.size()) firstDifference = std::min(saved.size(), want.size());

  std::sort(lateMs.begin(), lateMs.end());
  const double maxLate = lateMs.empty() ? 0 : lateMs.back();
  const double p99 = lateMs.empty() ? 0 : lateMs[size_t(double(lateMs.size() - 1) * 0.99)];
  const long over100 = long(std::count_if(lateMs.begin(), lateMs.end(), [](double ms) { return ms > 100; }));

  std::printf("stream: %d s at %lld bytes/s, %lld bytes sent\n", seconds, kBytesPerSecond, qint64(sent.size()));
  std::printf("view caught up: %s, %.1f s after the start (stream / wall = %.2f)\n", caughtUp ? "yes" : "NO",
              streamSeconds, double(seconds) / streamSeconds);
  std::printf("saved file: %lld bytes, expected %lld; first difference at %lld; bytes lost: %lld %s\n",
              qint64(saved.size()), qint64(want.size()), firstDifference, std::max<qint64>(0, want.size() - saved.size()),
              firstDifference < 0 ? "ok" : "MISSED");
  std::printf("GUI lateness of a %d ms timer over %zu ticks: max %.1f ms, 99th percentile %.1f ms, ticks over 100 ms: %ld (goal 0) %s\n",
              kTickMs, lateMs.size(), maxLate, p99, over100, over100 == 0 ? "ok" : "MISSED");
  std::printf("CPU time: %.1f s over %.1f s (%.0f%% of one core); peak memory %.0f MB (the bench's own copy of the "
              "stream included)\n",
              cpu, streamSeconds, 100.0 * cpu / streamSeconds, double(streamPeakKiB) / 1024.0);
  std::printf("side-by-side serial terminal: none installed on this machine, no reference run\n");

  window.reset();
  Services::setInstance(nullptr);
  return firstDifference < 0 && over100 == 0 ? 0 : 1;
}
