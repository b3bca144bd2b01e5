// bench_uart: the simulated adapter streams UART bridge traffic at 1 MB/s for 60 s into the real
// window, connected over a pseudo-terminal with its worker and reply assembly, while the traffic
// view shows it; one run for each shape of traffic, each in a process of its own (bench_uart
// [seconds [shape]]): lines of 71 bytes, text without any line end, and lines of about 200 KB.
// Two thirds into the stream the session is saved while the stream goes on; after it, it is saved
// again. Both files are compared byte for byte with what the adapter sent (as the view shows it:
// the protocol's backslash-n texts become line ends): the first with as much of it as the session
// held at the press, the second with all of it. Reports the bytes lost, how late a 10 ms
// timer on the GUI thread ran (goals: never more than 100 ms, 99th percentile at most 20 ms), also
// during the save, the CPU time, the resident memory of the process (the window, the simulator and
// the bench, which keeps no copy of the stream) at the end of the stream (goal: at most 120 MB)
// and its growth per MB received over the last 30 s (goal: at most 0.05), and the rate at which
// the view kept up with the stream.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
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
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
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

// Answers the save dialogs with the paths given, in order, and notes what each save is to write;
// everything else is declined or ignored.
class BenchServices : public Services {
 public:
  std::deque<QString> savePaths;
  qint64 lastSaveTotal = -1;  // the bytes the last save was to write: the session at its press
  void messageBox(const QString& text) override { std::fprintf(stderr, "bench_uart: message: %s\n", qPrintable(text)); }
  bool twoButtonDialog(const QString&, const QString&, const QString&, DialogIcon) override { return false; }
  void openUrl(const QUrl&) override {}
  QString saveFileName(const QString&, const QString&, const QString&, const QStringList&) override {
    if (savePaths.empty()) return {};
    const QString path = savePaths.front();
    savePaths.pop_front();
    return path;
  }
  void sleepGui(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::unique_ptr<Progress> progress(const QString&, const QString&) override {
    class noted : public Progress {
     public:
      explicit noted(qint64& total) : total_(total) {}
      bool update(qint64, qint64 total) override {
        total_ = total;
        return true;
      }

     private:
      qint64& total_;
    };
    return std::make_unique<noted>(lastSaveTotal);
  }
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

// A shape of traffic: the stream is its pieces one after the other, all of one size; `shown` is a
// piece as the saved file holds it.
struct Shape {
  const char* name;
  const char* pieces;  // what the pieces are, said before their size
  const char* what;    // and after it
  QByteArray (*piece)(qint64 n);
  QByteArray (*shown)(qint64 n);
};

QByteArray number(qint64 n) { return QByteArray::number(n).rightJustified(9, '0'); }

// Each piece ends with its own number, so the view's end tells how far it has got.
QByteArray endedLine(qint64 n) {
  return "the quick brown fox jumps over the lazy dog 0123456789 line " + number(n) + "\\n";
}
QByteArray endedLineShown(qint64 n) {
  QByteArray line = endedLine(n);
  line.chop(2);
  return line + '\n';
}
QByteArray unendedText(qint64 n) { return "the quick brown fox jumps over the lazy dog 0123456789 piece " + number(n) + ' '; }
QByteArray longLine(qint64 n) {
  static const QByteArray filler = QByteArray("abcdefghijklmnopqrstuvwxyz 0123456789 ").repeated(200 * 1000 / 38);
  return filler + "long line " + number(n) + "\r\n";  // the CR LF is kept as received
}

// The last two are shown as sent.
const Shape kShapes[] = {
    {"line-ended", "lines", "each ended by the protocol's backslash-n", endedLine, endedLineShown},
    {"no-line-ends", "text in pieces", "without any line end", unendedText, unendedText},
    {"long-lines", "lines", "each ended by CR LF", longLine, longLine},
};

// A saved file against the first `pieces` pieces as shown, or only their first `upTo` bytes, piece
// by piece, without holding either whole.
struct Comparison {
  qint64 savedSize = 0;
  qint64 wantSize = 0;
  qint64 firstDifference = -1;
};

// How many of the view's last characters are compared with a file's.
constexpr int kEndCompared = 24;

// The last characters of a saved file, line ends left out, as viewEnd() takes the view's.
QByteArray savedEnd(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  file.seek(std::max<qint64>(0, file.size() - 4 * kEndCompared));
  return file.readAll().replace('\r', "").replace('\n', "").right(kEndCompared);
}

Comparison compareSaved(const QString& path, const Shape& shape, qint64 pieces, qint64 upTo = -1) {
  Comparison c;
  QFile file(path);
  const bool opened = file.open(QIODevice::ReadOnly);
  c.savedSize = opened ? file.size() : -1;
  for (qint64 n = 0; n < pieces && (upTo < 0 || c.wantSize < upTo); ++n) {
    QByteArray want = shape.shown(n);
    if (upTo >= 0) want.truncate(upTo - c.wantSize);
    if (c.firstDifference < 0) {
      const QByteArray got = opened ? file.read(want.size()) : QByteArray();
      qint64 i = 0;
      while (i < got.size() && got.at(i) == want.at(i)) ++i;
      if (i < want.size()) c.firstDifference = c.wantSize + i;
    }
    c.wantSize += want.size();
  }
  if (c.firstDifference < 0 && c.savedSize != c.wantSize) c.firstDifference = std::max<qint64>(0, std::min(c.savedSize, c.wantSize));
  return c;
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

// Streams one shape into a connected window; true when every goal was met.
bool runShape(const Shape& shape, int seconds) {
  constexpr qint64 kBytesPerSecond = 1000 * 1000;
  constexpr int kTickMs = 10;

  BenchServices services;
  Services::setInstance(&services);
  QTemporaryDir dir;
  const QString midPath = dir.filePath(QStringLiteral("UartLogDuring.txt"));
  const QString endPath = dir.filePath(QStringLiteral("UartLog.txt"));
  services.savePaths = {midPath, endPath};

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
    return fail("the simulated adapter was not found");
  }
  window->btnConnDisconn->click();
  if (!runUntil([&] { return window->lblModeFooter->text() == QLatin1String("Mode: IO") && settled(); }, 10000)) {
    return fail("connecting failed");
  }
  window->btnActivateUART->click();
  if (!runUntil([&] { return window->btnActivateUART->text() == QLatin1String("Deactivate UART Mode") && settled(); },
                10000)) {
    return fail("UART mode was not reached");
  }
  window->btnUARTStartStop->click();
  if (!runUntil([&] { return window->tarvo()->uart0BridgeOpen && settled(); }, 10000)) {
    return fail("the bridge did not open");
  }

  // The GUI thread's lateness: a 10 ms timer, and how much later than that each tick came.
  std::vector<double> lateMs;
  std::vector<qint64> tickAt;  // when each tick came, in ns on tickClock
  lateMs.reserve(size_t(seconds) * 200);
  tickAt.reserve(size_t(seconds) * 200);
  QElapsedTimer tickClock;
  tickClock.start();
  qint64 lastTick = tickClock.nsecsElapsed();
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const qint64 now = tickClock.nsecsElapsed();
    lateMs.push_back(std::max(0.0, double(now - lastTick) / 1e6 - kTickMs));
    tickAt.push_back(now);
    lastTick = now;
  });
  probe.start(kTickMs);

  // The stream, paced by the clock: each tick sends what the rate owes by then, cut anywhere in a
  // piece; the last tick also sends the rest of its piece. Ten times a second the feeder also
  // takes the process's resident memory: the allocator's ups and downs weigh less in the slope of
  // many samples.
  std::atomic<qint64> sentBytes{0};
  std::atomic<qint64> sentPieces{0};  // whole pieces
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
    qint64 piece = 0;
    QByteArray current = shape.piece(0);
    qint64 offset = 0;  // of `current`, sent
    qint64 bytes = 0;
    constexpr int kTicksPerSample = 100 / kTickMs;
    const int ticks = seconds * 1000 / kTickMs;
    for (int tick = 1; tick <= ticks; ++tick) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(tick * kTickMs));
      const qint64 owed = qint64(tick) * kTickMs * kBytesPerSecond / 1000 - bytes;
      QByteArray chunk;
      while (chunk.size() < owed || (tick == ticks && offset > 0)) {
        const qint64 take = tick == ticks ? current.size() - offset
                                          : std::min<qint64>(owed - chunk.size(), current.size() - offset);
        chunk += current.mid(offset, take);
        offset += take;
        if (offset == current.size()) {
          current = shape.piece(++piece);
          offset = 0;
        }
      }
      bytes += chunk.size();
      sim.sendUnsolicited(chunk);
      sentBytes = bytes;
      sentPieces = piece;
      if (tick % kTicksPerSample == 0) {
        const double rss = residentMB();
        std::lock_guard lock(samplesMutex);
        samples.emplace_back(double(bytes) / 1e6, rss);
        sampleSeconds.push_back(double(tick * kTickMs) / 1000.0);
      }
    }
    feeding = false;
  });

  // The last characters the view shows, line ends left out (the view breaks long lines).
  const auto viewEnd = [&] {
    const QTextBlock last = window->txtUartTraffic->document()->lastBlock();
    return (last.previous().text() + last.text()).right(kEndCompared).toLatin1();
  };

  // The save during the stream, two thirds into it.
  qint64 midSaveFrom = 0, midSaveTo = 0, sentAtPress = 0, heldAtPress = -1;
  QByteArray shownAtPress;
  QTimer::singleShot(seconds * 2000 / 3, [&] {
    sentAtPress = sentBytes.load();
    shownAtPress = viewEnd();
    midSaveFrom = tickClock.nsecsElapsed();
    window->btnUARTSaveLog_Action();
    midSaveTo = tickClock.nsecsElapsed();
    heldAtPress = services.lastSaveTotal;
  });

  // How far the view has shown the stream: it ends with the end of the last piece sent, its line
  // end included (the view shows a line end last once nothing can follow it any more).
  const auto lastPieceShown = [&] {
    if (sentPieces.load() == 0) return false;
    QByteArray tail = shape.shown(sentPieces.load() - 1);
    const bool endsLine = tail.endsWith('\n');
    tail.replace('\r', "").replace('\n', "");
    return viewEnd().endsWith(tail.right(kEndCompared)) &&
           window->txtUartTraffic->document()->lastBlock().text().isEmpty() == endsLine;
  };
  runUntil([&] { return !feeding.load(); }, (seconds + 30) * 1000);
  feeder.join();
  const double residentAtEnd = residentMB();
  const bool caughtUp = runUntil(lastPieceShown, 60000);
  const double streamSeconds = double(wall.nsecsElapsed()) / 1e9;
  probe.stop();
  const double cpu = cpuSeconds() - cpuBefore;
  const long streamPeakKiB = peakKiB();  // before the last save

  // Growth over the last 30 s of the stream (or its second half, when shorter).
  std::vector<std::pair<double, double>> lastPart;
  const double from = std::max(double(seconds) - 30.0, double(seconds) / 2.0);
  for (size_t i = 0; i < samples.size(); ++i) {
    if (sampleSeconds[i] >= from) lastPart.push_back(samples[i]);
  }
  const double growth = slope(lastPart);

  window->btnUARTSaveLog_Action();
  const Comparison saved = compareSaved(endPath, shape, sentPieces.load());
  const Comparison during = compareSaved(midPath, shape, sentPieces.load(), heldAtPress);

  // The ticks whose wait overlapped the save.
  double lateDuringSave = 0;
  for (size_t i = 1; i < tickAt.size(); ++i) {
    if (tickAt[i] >= midSaveFrom && tickAt[i - 1] <= midSaveTo) lateDuringSave = std::max(lateDuringSave, lateMs[i]);
  }
  std::sort(lateMs.begin(), lateMs.end());
  const double maxLate = lateMs.empty() ? 0 : lateMs.back();
  const double p99 = lateMs.empty() ? 0 : lateMs[size_t(double(lateMs.size() - 1) * 0.99)];
  const long over100 = long(std::count_if(lateMs.begin(), lateMs.end(), [](double ms) { return ms > 100; }));

  constexpr double kGoalResidentMB = 120;
  constexpr double kGoalGrowth = 0.05;
  constexpr double kGoalP99Ms = 20;
  const bool savedOk = saved.firstDifference < 0;
  // The file reaches what the view showed at the press, not only a start of the stream.
  const bool reachesShown = !shownAtPress.isEmpty() && savedEnd(midPath).endsWith(shownAtPress);
  const bool duringOk = during.firstDifference < 0 && heldAtPress > 0 && reachesShown && midSaveTo > midSaveFrom;
  std::printf("shape: %s (%s of %lld bytes, %s)\n", shape.name, shape.pieces, qint64(shape.piece(0).size()),
              shape.what);
  std::printf("stream: %d s at %lld bytes/s, %lld bytes sent in %lld pieces\n", seconds, kBytesPerSecond,
              sentBytes.load(), sentPieces.load());
  std::printf("view caught up: %s, %.1f s after the start (stream / wall = %.2f)\n", caughtUp ? "yes" : "NO",
              streamSeconds, double(seconds) / streamSeconds);
  std::printf("saved file after the stream: %lld bytes, expected %lld; first difference at %lld; bytes lost: %lld %s\n",
              saved.savedSize, saved.wantSize, saved.firstDifference, std::max<qint64>(0, saved.wantSize - saved.savedSize),
              savedOk ? "ok" : "MISSED");
  std::printf("save during the stream: %lld bytes in %.0f ms; the session held %lld at the press (%lld "
              "sent by then); first difference from the stream as shown at %lld; ends with what the view "
              "showed at the press (\"%s\"): %s; GUI lateness meanwhile: max %.1f ms %s\n",
              during.savedSize, double(midSaveTo - midSaveFrom) / 1e6, heldAtPress, sentAtPress,
              during.firstDifference, shownAtPress.constData(), reachesShown ? "yes" : "NO", lateDuringSave,
              duringOk && lateDuringSave <= 100 ? "ok" : "MISSED");
  std::printf("GUI lateness of a %d ms timer over %zu ticks: max %.1f ms, 99th percentile %.1f ms (%.2f of the goal "
              "of %.0f ms), ticks over 100 ms: %ld (goal 0) %s\n",
              kTickMs, lateMs.size(), maxLate, p99, p99 / kGoalP99Ms, kGoalP99Ms, over100,
              over100 == 0 && p99 <= kGoalP99Ms ? "ok" : "MISSED");
  std::printf("CPU time: %.1f s over %.1f s (%.0f%% of one core); peak memory %.0f MB\n", cpu, streamSeconds,
              100.0 * cpu / streamSeconds, double(streamPeakKiB) / 1024.0);
  std::printf("resident memory (VmRSS of this process): %.1f MB before the stream, %.1f MB at its end "
              "(%.2f of the goal of %.0f MB) %s\n",
              residentBefore, residentAtEnd, residentAtEnd / kGoalResidentMB, kGoalResidentMB,
              residentAtEnd <= kGoalResidentMB ? "ok" : "MISSED");
  std::printf("resident memory growth over the last %.0f s: %.3f MB per MB received (goal at most %.2f) %s\n",
              double(seconds) - from, growth, kGoalGrowth, growth <= kGoalGrowth ? "ok" : "MISSED");
  std::fflush(stdout);

  window.reset();
  Services::setInstance(nullptr);
  return caughtUp && savedOk && duringOk && lateDuringSave <= 100 && over100 == 0 && p99 <= kGoalP99Ms &&
         residentAtEnd <= kGoalResidentMB && growth <= kGoalGrowth;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  releaseLargeBlocksWhenFreed();  // as the program does at start
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  if (argc > 2) {
    for (const Shape& shape : kShapes) {
      if (std::strcmp(argv[2], shape.name) == 0) return runShape(shape, seconds) ? 0 : 1;
    }
    return fail("no such shape"), 2;
  }
  // Each shape in a process of its own, so that none inherits another's memory.
  bool allMet = true;
  for (const Shape& shape : kShapes) {
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QString::number(seconds), QString::fromLatin1(shape.name)});
    run.waitForFinished(-1);
    allMet = allMet && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    std::printf("\n");
    std::fflush(stdout);
  }
  return allMet ? 0 : 1;
}
